/*
 * Checks the digests, CRC-32, file hashing and hex conversion against known values and against
 * each other. The file test compares hash_file with digest_hex over the same text, so it relies on
 * the vector test for the digests themselves.
 */
#include "tervane_io/digest.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_io/hex.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_io {
namespace {

TEST(Digest, matches_published_vectors_of_every_kind) {
  const struct {
    DigestKind kind;
    std::string hex;
  } cases[] = {
      {DigestKind::Md5, "900150983cd24fb0d6963f7d28e17f72"},
      {DigestKind::Sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {DigestKind::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {DigestKind::Sha512,
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80"
       "e2a9ac94fa54ca49f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(digest_hex(c.kind, std::string_view("abc")), c.hex);
    // No input still gives a digest of full length, which ties digest_size to what libcrypto
    // really returns.
    EXPECT_EQ(digest(c.kind, {}).size(), digest_size(c.kind));
    Hasher sliced(c.kind);
    sliced.update(std::string_view("a"));
    // An empty piece between two others must leave the digest unchanged.
    sliced.update(std::string_view(""));
    sliced.update(std::string_view("bc"));
    EXPECT_EQ(std::move(sliced).finish_hex(), c.hex);
  }
}

TEST(Digest, crc32_continues_over_pieces) {
  const std::string text = "123456789";
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  EXPECT_EQ(crc32(bytes), 0xCBF43926u);
  // Seeds the second call with the sum of "1234" and feeds it "56789"; the result must equal the
  // sum over all nine digits.
  EXPECT_EQ(crc32(bytes.subspan(4), crc32(bytes.first(4))), 0xCBF43926u);
}

TEST(Digest, hashes_a_file_or_its_prefix_and_names_what_failed) {
  tervane_testkit::TempDir dir;
  const auto file = dir.write("a.bin", "abcdef");
  Hasher whole(DigestKind::Sha1);
  ASSERT_TRUE(hash_file(file, whole));
  EXPECT_EQ(std::move(whole).finish_hex(), digest_hex(DigestKind::Sha1, std::string_view("abcdef")));
  Hasher prefix(DigestKind::Sha1);
  // A limit of 3 stops after "abc" in a six-byte file.
  ASSERT_TRUE(hash_file(file, prefix, 3));
  EXPECT_EQ(std::move(prefix).finish_hex(), digest_hex(DigestKind::Sha1, std::string_view("abc")));

  Hasher missing(DigestKind::Sha1);
  auto failed = hash_file(dir.path() / "missing", missing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().operation, "open");
  EXPECT_EQ(failed.error().code, std::errc::no_such_file_or_directory);
}

TEST(Hex, round_trips_and_refuses_what_is_not_hex) {
  const std::vector<std::uint8_t> bytes{0x00, 0x7f, 0xab, 0xff};
  EXPECT_EQ(encode_lower_hex(bytes), "007fabff");
  // Decoding takes mixed case, though encoding writes lower case only.
  EXPECT_EQ(decode_hex("007FabFF"), bytes);
  EXPECT_EQ(decode_hex(""), std::vector<std::uint8_t>{});
  // An odd count of digits is refused although each one is valid; the next input has an even count
  // but no hex digits.
  EXPECT_FALSE(decode_hex("abc"));
  EXPECT_FALSE(decode_hex("zz"));
}

}  // namespace
}  // namespace tervane_io
