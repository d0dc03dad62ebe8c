/*
 * Checks the tar reader, disk writer and archive writer against each other on real files in a
 * temporary folder. Archives are made with `Writer`, read back with `Reader` and unpacked with
 * `DiskWriter`, so an error in one class can show up in a test of another.
 */
#include "tervane_archive/tar.hpp"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_archive::tar {
namespace {

namespace fs = std::filesystem;

// Uses `lstat`, so a link would show its own bits, not its target's.
std::uint32_t permissions_of(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return static_cast<std::uint32_t>(info.st_mode & 07777);
}

TEST(Tar, WritesAndReadsBackEveryKindOfEntry) {
  tervane_testkit::TempDir dir;
  const fs::path file = dir.path() / "jdk.tar.gz";
  auto out = Writer::create(file, 1'700'000'000);
  ASSERT_TRUE(out) << out.error().text;
  ASSERT_TRUE(out->add_folder("jdk/", 0755));
  ASSERT_TRUE(out->add_file("jdk/java", "ELF", 0755));
  ASSERT_TRUE(out->add_symbolic_link("jdk/link", "java"));
  ASSERT_TRUE(out->add_hard_link("jdk/copy", "jdk/java"));
  ASSERT_TRUE(out->finish());

  auto in = Reader::open(file);
  ASSERT_TRUE(in) << in.error().text;
  std::vector<Entry> entries;
  // An error ends this loop just as the end of the archive does; the count of four below tells
  // them apart.
  for (auto next = in->next(); next && *next; next = in->next()) entries.push_back(**next);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].type, EntryType::Folder);
  EXPECT_EQ(entries[1].path, "jdk/java");
  EXPECT_EQ(entries[1].type, EntryType::File);
  EXPECT_EQ(entries[1].permissions, 0755u);
  EXPECT_EQ(entries[1].size, 3u);
  EXPECT_EQ(entries[2].type, EntryType::SymbolicLink);
  EXPECT_EQ(entries[2].link, "java");
  EXPECT_EQ(entries[3].type, EntryType::HardLink);
  EXPECT_EQ(entries[3].link, "jdk/java");
}

TEST(Tar, UnpacksThroughTheDiskWriterAndRefusesToWriteThroughALink) {
  tervane_testkit::TempDir dir;
  const fs::path file = dir.path() / "a.tar.gz";
  auto out = Writer::create(file);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->add_file("run", "#!/bin/sh\n", 0750));
  ASSERT_TRUE(out->add_file("escape/x", "outside", 0644));
  ASSERT_TRUE(out->finish());

  const fs::path root = fs::canonical(dir.path()) / "root";
  fs::create_directories(root);
  fs::create_directory(dir.path() / "elsewhere");
  // The link leads to a folder that exists, so a writer that followed it would succeed and leave
  // `x` in `elsewhere`.
  fs::create_directory_symlink(dir.path() / "elsewhere", root / "escape");
  auto in = Reader::open(file);
  ASSERT_TRUE(in);
  auto disk = DiskWriter::create(true);
  ASSERT_TRUE(disk);

  auto run = in->next();
  ASSERT_TRUE(run && *run);
  ASSERT_TRUE(disk->write_file(*in, root / "run", (*run)->permissions));
  EXPECT_EQ(tervane_testkit::file_contents(root / "run"), "#!/bin/sh\n");
  // Exact bits can be expected because the writer was created with `keep_permissions`, which
  // leaves the umask out.
  EXPECT_EQ(permissions_of(root / "run"), 0750u);

  auto escape = in->next();
  ASSERT_TRUE(escape && *escape);
  EXPECT_FALSE(disk->write_file(*in, root / "escape" / "x", 0644));
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere" / "x"));

  // The writer stays usable after the refused entry.
  ASSERT_TRUE(disk->copy_file(root / "run", root / "copy", 0700));
  EXPECT_EQ(tervane_testkit::file_contents(root / "copy"), "#!/bin/sh\n");
  EXPECT_FALSE(disk->write_folder(root / "a" / ".." / "b", 0755)) << "a path with .. is refused";
}

TEST(Tar, NamesWhatCouldNotBeRead) {
  tervane_testkit::TempDir dir;
  auto missing = Reader::open(dir.path() / "missing.tar.gz");
  ASSERT_FALSE(missing);
  // The code travels from libarchive's errno through `library_error`, so callers can test for it
  // without parsing the text.
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory) << missing.error().text;
  auto garbage = Reader::open(dir.write("garbage.tar.gz", std::string(2048, 'g')));
  // Opening may already fail on these bytes. If it does not, the first `next` must return an error
  // and not a clean end.
  if (garbage) {
    EXPECT_FALSE(garbage->next());
  }
}

}  // namespace
}  // namespace tervane_archive::tar
