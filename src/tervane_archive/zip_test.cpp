/*
 * Tests writing and reading of zip archives, mostly by a round trip: entries are added to a
 * Writer, finish() or finish_bytes() ends the archive, and a Reader opens the result from a path
 * or from bytes. Errors met while entries are written come out of the finish call, so that result
 * must be looked at even when the adds succeeded. Reader looks up an index by name, and reads then
 * go by index. Damaged and hostile inputs check which error comes back, and two table tests check
 * names and modes without an archive.
 */
#include "tervane_archive/zip.hpp"

#include <array>
#include <optional>

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_archive::zip {
namespace {

namespace fs = std::filesystem;

TEST(ZipNames, EnclosedNames) {
  // Each pair is a stored name and its cleaned form, with nullopt for a refused name. A ".." may
  // cancel an earlier part, so "a/../b" gives "b", but "a/../../evil" climbs above the start and
  // is refused. A leading drive is dropped, while one further in, as in "a/C:/b", refuses the
  // name. The NUL case passes its length of 3, because a string built from the bare literal would
  // stop at "a".
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"saves/W/level.dat", "saves/W/level.dat"},
      {"/etc/passwd", "etc/passwd"},
      {"C:\\config\\a.toml", "config/a.toml"},
      {"c:/x", "x"},
      {"saves\\W\\level.dat", "saves/W/level.dat"},
      {"a/./b//c/", "a/b/c"},
      {"a/../b", "b"},
      {"../evil", std::nullopt},
      {"a/../../evil", std::nullopt},
      {"a/C:/b", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
      {"./", std::nullopt},
      {"", std::nullopt},
      {"a:b/c", "a:b/c"},
  };
  for (const auto& [stored, expected] : cases) EXPECT_EQ(enclosed_name(stored), expected) << stored;
  EXPECT_TRUE(is_folder_name("a/"));
  EXPECT_TRUE(is_folder_name("a\\"));
  EXPECT_FALSE(is_folder_name("a"));
}

TEST(ZipWriter, ACheckBeforeAFileEndsTheArchiveWithItsError) {
  tervane_testkit::TempDir dir;
  const fs::path source = dir.write("a.txt", "a");
  const fs::path file = dir.path() / "out.zip";
  auto zip = Writer::create(file, {});
  ASSERT_TRUE(zip);
  ASSERT_TRUE(zip->add_bytes("first", "1"));
  ASSERT_TRUE(zip->add_file("second", source));
  int checks = 0;
  // The hook is set after both adds, yet it still runs once for each entry, which shows that the
  // entries are written within finish(). The first call returns nullopt and lets "first" through;
  // the second returns the error that finish() must hand back unchanged.
  zip->before_each([&]() -> std::optional<ZipError> {
    if (++checks == 2) return ZipError{"stopped", {}};
    return std::nullopt;
  });
  auto finished = zip->finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().text, "stopped");
  EXPECT_EQ(checks, 2);
}

TEST(ZipWriter, OnlyLargeEntriesTakeZip64AndFilesAreNotWritableByOthers) {
  // A small limit stands in for 4 GiB.
  tervane_testkit::TempDir dir;
  const fs::path large = dir.write("large.bin", std::string(3000, 'x'));
  const fs::path small = dir.write("small.txt", "small");
  const fs::path file = dir.path() / "out.zip";
  auto zip = Writer::create(file, {.zip64_above = 1000});
  ASSERT_TRUE(zip);
  ASSERT_TRUE(zip->add_file("large.bin", large));
  ASSERT_TRUE(zip->add_file("small.txt", small));
  ASSERT_TRUE(zip->add_bytes("bytes.bin", std::string(2000, 'y')));
  ASSERT_TRUE(zip->add_folder("folder/"));
  ASSERT_TRUE(zip->finish());

  // With the limit at 1000, the entries of 3000 and 2000 bytes need version 45, the ZIP version
  // for zip64, while the 5-byte file and the folder stay at 20. Both ways of adding content, from
  // a file and from bytes, are covered.
  EXPECT_EQ(
      testing::versions_needed(testing::read_bytes(file)),
      (std::map<std::string, std::uint16_t>{{"bytes.bin", 45}, {"folder/", 20}, {"large.bin", 45}, {"small.txt", 20}}));
  auto archive = Reader::open(file);
  ASSERT_TRUE(archive);
  // The cap of 5000 is above the entry's 3000 bytes, so the prefix is the whole entry.
  EXPECT_EQ(archive->read_prefix(*archive->find("large.bin"), 5000), std::string(3000, 'x'));
  for (const char* name : {"large.bin", "small.txt", "bytes.bin"}) {
    auto entry = archive->entry(*archive->find(name));
    ASSERT_TRUE(entry);
    // 0100000 marks a regular file and 0644 lets only the owner write. The folder below has type
    // 040000 and mode 0755.
    EXPECT_EQ(unix_mode(*entry), 0100644u) << name;
  }
  EXPECT_EQ(unix_mode(*archive->entry(*archive->find("folder/"))), 040755u);
}

TEST(ZipWriter, AMissingSourceIsAFileError) {
  tervane_testkit::TempDir dir;
  const fs::path file = dir.path() / "out.zip";
  auto zip = Writer::create(file, {});
  ASSERT_TRUE(zip);
  // Adding a path that does not exist succeeds; the source is missed only in finish(), whose error
  // keeps the system's code. An output path in a missing folder fails earlier, in create().
  ASSERT_TRUE(zip->add_file("gone", dir.path() / "gone.txt"));
  auto finished = zip->finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().code, std::errc::no_such_file_or_directory) << finished.error().text;
  EXPECT_FALSE(Writer::create(dir.path() / "no" / "such" / "folder.zip", {}));
}

TEST(ZipWriter, ALinkAtTheArchivesNameIsReplacedNotWrittenThrough) {
  for (const bool symbolic : {true, false}) {
    tervane_testkit::TempDir dir;
    const fs::path other = dir.write("other.txt", "someone else's file");
    const fs::path file = dir.path() / "out.zip";
    if (symbolic) {
      fs::create_symlink(other, file);
    } else {
      // A hard link shares its content with other.txt, so opening the name and truncating it would
      // destroy that file without any symbolic link being involved. The output has to take over
      // the name as a new file in both cases.
      fs::create_hard_link(other, file);
    }
    auto zip = Writer::create(file, {});
    ASSERT_TRUE(zip) << zip.error().text;
    ASSERT_TRUE(zip->add_bytes("a", "1"));
    ASSERT_TRUE(zip->finish());
    EXPECT_EQ(tervane_testkit::file_contents(other), "someone else's file") << symbolic;
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_TRUE(Reader::open(file)) << symbolic;
  }
}

TEST(ZipReader, ReadsAnArchiveWrittenToMemoryEntryByEntry) {
  auto out = Writer::create_in_memory({});
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->add_bytes("a.txt", "alpha"));
  ASSERT_TRUE(out->add_folder("b/"));
  const std::string large(200'000, 'x');
  ASSERT_TRUE(out->add_bytes("b/large.bin", large));
  auto bytes = out->finish_bytes();
  ASSERT_TRUE(bytes) << bytes.error().text;

  auto archive = Reader::open_bytes(*bytes);
  ASSERT_TRUE(archive) << archive.error().text;
  ASSERT_EQ(archive->count(), 3u);
  EXPECT_EQ(archive->find("b/"), 1u);
  EXPECT_EQ(archive->find("missing"), std::nullopt);
  auto folder = archive->entry(1);
  ASSERT_TRUE(folder);
  // The mask 0170000 keeps only the file type bits, and 0040000 is a folder. A missing mode
  // becomes 0 and fails the comparison.
  EXPECT_EQ(unix_mode(*folder).value_or(0) & 0170000u, 0040000u);

  const auto index = archive->find("b/large.bin");
  ASSERT_TRUE(index);
  auto entry = archive->open_entry(*index);
  ASSERT_TRUE(entry);
  std::string read;
  std::array<std::uint8_t, 4096> buffer{};
  // 200,000 bytes through a 4096-byte buffer take at least 49 reads. Zero means the end; an error
  // also ends the loop, and the comparison below then fails because the text is short.
  for (auto got = entry->read(buffer); got && *got > 0; got = entry->read(buffer))
    read.append(reinterpret_cast<const char*>(buffer.data()), *got);
  EXPECT_EQ(read, large);
  EXPECT_EQ(archive->read_prefix(0, 3), "alp");

  tervane_testkit::TempDir dir;
  auto file = Writer::create(dir.path() / "on-disk.zip", {});
  ASSERT_TRUE(file);
  EXPECT_FALSE(file->finish_bytes()) << "only an in-memory archive has bytes to give";
}

TEST(ZipReader, TellsAFileSystemFailureFromADamagedArchive) {
  tervane_testkit::TempDir dir;
  auto missing = Reader::open(dir.path() / "missing.zip");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
  // The bytes begin with a local file header signature, but no central directory follows. The file
  // itself can be read, so the error carries text and an empty code, unlike the missing file
  // above.
  auto damaged = Reader::open(dir.write("damaged.zip", "PK\x03\x04 but nothing after"));
  ASSERT_FALSE(damaged);
  EXPECT_FALSE(damaged.error().code) << damaged.error().text;
  EXPECT_FALSE(Reader::open_bytes(std::string_view("not a zip")));
}

TEST(ZipReader, RefusesEncryptedEntriesAndEntriesLargerThanDeclared) {
  tervane_testkit::TempDir dir;
  const fs::path file = dir.path() / "hostile.zip";
  ASSERT_TRUE(testing::write_zip(file, {{.name = "secret", .content = "s", .encrypted = true},
                                        {.name = "liar", .content = std::string(100, 'a')}}));
  // The entry holds 100 bytes but now declares 10. Opening the archive still succeeds, since both
  // refusals belong to single entries: the encrypted one when it is opened, this one when it is
  // extracted.
  testing::declare_size(file, "liar", 10);
  auto archive = Reader::open(file);
  ASSERT_TRUE(archive);
  auto secret = archive->open_entry(0);
  ASSERT_FALSE(secret);
  EXPECT_EQ(secret.error().text, encrypted_text);
  auto liar = archive->extract(1, dir.path() / "liar");
  ASSERT_FALSE(liar);
  EXPECT_TRUE(liar.error().archive);
}

TEST(ZipNames, UnixModesComeFromTheSystemThatWroteTheEntry) {
  struct Case {
    HostSystem host;
    std::uint32_t attributes;
    std::optional<std::uint32_t> mode;
  };
  // Unix hosts keep the mode in the upper 16 bits, so 0100755 << 16 gives 0100755 back. DOS hosts
  // have flags instead: 0x10 is a folder, 0x20 an ordinary file and 0x01 a read-only one, while no
  // flags give no mode. For another host even well-formed upper bits are ignored.
  const Case cases[] = {
      {HostSystem::Unix, 0100755u << 16, 0100755u},
      {HostSystem::Unix, 0120777u << 16, 0120777u},
      {HostSystem::Dos, 0x10, 0040775u},
      {HostSystem::Dos, 0x20, 0100664u},
      {HostSystem::Dos, 0x01, 0100444u},
      {HostSystem::Dos, 0, std::nullopt},
      {HostSystem::Other, 0100644u << 16, std::nullopt},
  };
  for (const auto& c : cases) {
    EntryInfo entry;
    entry.host = c.host;
    entry.external_attributes = c.attributes;
    EXPECT_EQ(unix_mode(entry), c.mode) << c.attributes;
  }
}

}  // namespace
}  // namespace tervane_archive::zip
