/*
 * Runs read_small_file and Descriptor::replace against real entries in a temporary folder. Reads
 * are compared whole, as text, absence or error code, so a missing file, which is a success
 * without text, stays distinct from a refusal. The replace test repeats the same steps for each
 * kind of entry that may already stand at the path.
 */
#include "tervane_io/descriptor.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_testkit/fifo.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_io {
namespace {

namespace fs = std::filesystem;
using Read = std::expected<std::optional<std::string>, std::error_code>;

TEST(ReadSmallFile, reads_regular_files_up_to_the_limit_and_refuses_everything_else) {
  tervane_testkit::TempDir dir;
  constexpr std::size_t limit = 64;
  const std::string at_limit(limit, 'a');
  dir.write("regular", "key\tvalue\n");
  dir.write("empty", "");
  dir.write("at-limit", at_limit);
  dir.write("over-limit", at_limit + "b");
  fs::create_symlink(dir.path() / "regular", dir.path() / "link");
  fs::create_directory(dir.path() / "folder");
  // Sparse: a size far past the limit costs nothing on disk, and must cost no reading either.
  {
    const int fd = ::open((dir.path() / "huge").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // The shift is done in off_t because 8 << 30, which is 8589934592, does not fit a 32-bit int.
    ASSERT_EQ(::ftruncate(fd, off_t{8} << 30), 0);
    ::close(fd);
  }

  struct Case {
    std::string name;
    fs::path path;
    Read expected;
  };
  // Wraps the code in the full result type, so a refusal can stand in the same table column as a
  // text or an empty optional.
  const auto refused = [](std::errc code) { return Read(std::unexpected(std::make_error_code(code))); };
  const std::vector<Case> cases = {
      {"regular", dir.path() / "regular", std::optional<std::string>("key\tvalue\n")},
      {"empty", dir.path() / "empty", std::optional<std::string>("")},
      {"exactly at the limit", dir.path() / "at-limit", std::optional<std::string>(at_limit)},
      {"link to a regular file", dir.path() / "link", std::optional<std::string>("key\tvalue\n")},
      {"missing", dir.path() / "missing", std::optional<std::string>()},
      {"one byte over the limit", dir.path() / "over-limit", refused(std::errc::file_too_large)},
      {"sparse and gigabytes long", dir.path() / "huge", refused(std::errc::file_too_large)},
      {"folder", dir.path() / "folder", refused(std::errc::invalid_argument)},
      {"character device", "/dev/null", refused(std::errc::invalid_argument)},
      {"below a regular file", dir.path() / "regular" / "x", refused(std::errc::not_a_directory)},
  };
  for (const auto& c : cases) EXPECT_EQ(read_small_file(c.path, limit), c.expected) << c.name;
}

// Opening a FIFO for reading normally blocks until a writer opens it, so a plain open would hang
// here instead of failing.
TEST(ReadSmallFile, refuses_a_fifo_without_waiting_for_a_writer) {
  tervane_testkit::TempDir dir;
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Starts as a success without text, the result for a missing file, so the last check fails if
  // the lambda never assigns it.
  Read read;
  EXPECT_TRUE(tervane_testkit::returns_without_a_writer(fifo, [&] { read = read_small_file(fifo, 64); }));
  EXPECT_EQ(read, Read(std::unexpected(std::make_error_code(std::errc::invalid_argument))));
}

TEST(Replace, makes_a_new_file_in_the_place_of_a_file_or_a_link_and_fails_on_a_folder) {
  for (const std::string kind : {"nothing", "file", "symbolic link", "hard link", "dangling link", "folder"}) {
    tervane_testkit::TempDir dir;
    // The two live links below point at this file; its text must survive whatever is written
    // through the new descriptor.
    const auto other = dir.write("other.txt", "someone else's");
    const auto path = dir.path() / "new.bin";
    if (kind == "file") dir.write("new.bin", "old");
    if (kind == "symbolic link") std::filesystem::create_symlink(other, path);
    if (kind == "hard link") std::filesystem::create_hard_link(other, path);
    if (kind == "dangling link") std::filesystem::create_symlink(dir.path() / "gone", path);
    if (kind == "folder") std::filesystem::create_directory(path);
    auto made = Descriptor::replace(path, 0600);
    // A folder cannot be replaced by a file: the call must fail and leave the folder standing.
    if (kind == "folder") {
      EXPECT_FALSE(made) << kind;
      EXPECT_TRUE(std::filesystem::is_directory(path));
      continue;
    }
    ASSERT_TRUE(made) << kind << ": " << made.error().message();
    ASSERT_EQ(::write(made->get(), "x", 1), 1);
    // With either link, writing into the old entry would have changed this text, so finding it
    // intact shows that the path names a new file.
    EXPECT_EQ(tervane_testkit::file_contents(other), "someone else's") << kind;
    EXPECT_EQ(tervane_testkit::file_contents(path), "x") << kind;
    EXPECT_FALSE(std::filesystem::is_symlink(path)) << kind;
    // Creating through the dangling link would have made its target, so the target must still be
    // absent.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone")) << kind;
  }
}

}  // namespace
}  // namespace tervane_io
