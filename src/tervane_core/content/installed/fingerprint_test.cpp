/*
 * Checks fingerprints against fixed reference values, compares the streaming path with the
 * in-memory one, and covers a file that cannot be opened.
 */
#include "tervane_core/content/installed/fingerprint.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::content::installed {
namespace {

// Reference values: MurmurHash2 (32-bit, seed 1) of the bytes left after removing tab, line
// feed, carriage return and space, computed independently.
TEST(Fingerprint, MatchesMurmur2OfTheFilteredBytesForEveryTailLength) {
  tervane_testkit::TempDir dir;
  // Whitespace alone hashes like an empty file, and both greetings reduce to "helloworld". The
  // literal with \x0b is split because the following b would otherwise be read as another hex
  // digit. Bytes above 0x7f would expose sign extension.
  const std::vector<std::pair<std::string, std::uint32_t>> cases = {
      {"", 1540447798U},
      {" \t\r\n", 1540447798U},
      {"a", 626045324U},
      {"ab", 1692487918U},
      {"abc", 1621425345U},
      {"abcd", 3376380438U},
      {"abcde", 3469237630U},
      {"hello world\r\n", 2824650221U},
      {"hello\tworld\n", 2824650221U},
      {"a\x0b"
       "b",
       2097322662U},
      {"\xff\x80\x01z", 3841554780U},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [bytes, expected] = cases[i];
    EXPECT_EQ(fingerprint::of_file(dir.write("f" + std::to_string(i), bytes)), expected) << i;
  }
}

TEST(Fingerprint, StreamsFilesLargerThanOneBlock) {
  tervane_testkit::TempDir dir;
  std::string bytes;
  // 200,003 bytes need at least four reads of 65,536. The dropped values occur throughout, so
  // hashed words also straddle blocks: the first full block keeps 64,489 bytes, one more than a
  // multiple of four.
  for (int i = 0; i < 200'003; ++i) bytes.push_back(static_cast<char>(i % 251));
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  EXPECT_EQ(fingerprint::of_file(dir.write("big", bytes)), fingerprint::of_bytes({data, bytes.size()}));
}

TEST(Fingerprint, GivesTheErrorForAFileThatCannotBeOpened) {
  tervane_testkit::TempDir dir;
  EXPECT_FALSE(fingerprint::of_file(dir.path() / "missing"));
}

}  // namespace
}  // namespace tervane_core::content::installed
