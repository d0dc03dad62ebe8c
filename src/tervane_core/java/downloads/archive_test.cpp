/*
 * Checks the unpacking of Java archives with archives crafted on the spot, both well-formed and
 * hostile. Helpers build tar and zip entries and write them to a temporary folder; the tests
 * unpack them and compare the resulting files, modes and links, or the refusal. The hostile cases
 * unpack into a folder nested inside the temporary one, so that anything that slips out can be
 * looked for in the levels above it.
 */
#include "tervane_core/java/downloads/archive.hpp"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_archive/testing/hostile_tar.hpp"
#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::java::archive {
namespace {

namespace fs = std::filesystem;

using tervane_archive::testing::TarEntry;

// Crafts a gzip-compressed tar exactly as given, hostile paths included.
fs::path tar_file(const fs::path& file, const std::vector<TarEntry>& entries) {
  // EXPECT and not ASSERT, because ASSERT can only be used in functions that return nothing.
  EXPECT_TRUE(tervane_archive::testing::write_tgz(file, entries)) << file;
  return file;
}

// The helpers fill the entry by position: path, type, content, symbolic target, hard target, mode.
TarEntry dir(std::string path) { return {std::move(path), AE_IFDIR, {}, {}, {}, 0755}; }
TarEntry file(std::string path, std::string content, int mode = 0644) {
  return {std::move(path), AE_IFREG, std::move(content), {}, {}, mode};
}
TarEntry symlink(std::string path, std::string target) { return {std::move(path), AE_IFLNK, {}, target, {}, 0777}; }
// A hard link has the type of a regular file and differs from one only by its target.
TarEntry hardlink(std::string path, std::string target) {
  return {std::move(path), AE_IFREG, {}, {}, std::move(target), 0644};
}

// Reads a link itself and not what it points to. The result holds the permission bits without the
// file type, so it can be compared with values such as 0755.
int mode_of(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return static_cast<int>(info.st_mode & 07777);
}

// Everything under `folder`, as relative paths.
std::vector<std::string> listing(const fs::path& folder) {
  // The iterator lists links to folders but does not enter them, so the walk stays within the
  // folder.
  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    names.push_back(it->path().lexically_relative(folder).string());
  // Directories are read in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(JavaArchive, InnerPathsDropTheTopFolder) {
  // The first star opens the result and the second the optional path. With a single star the test
  // can tell "no path" from a refusal.
  EXPECT_EQ(**inner_path("jdk-21/bin/java"), "bin/java");
  EXPECT_EQ(**inner_path("./jdk-21//lib/./x/"), "lib/x");
  EXPECT_EQ(*inner_path("jdk-21/"), std::nullopt);
  EXPECT_EQ(*inner_path("README"), std::nullopt);
  EXPECT_EQ(*inner_path("."), std::nullopt);
  EXPECT_EQ(inner_path("jdk/../../etc/x").error().message(), "refused jdk/../../etc/x in the Java archive");
  EXPECT_EQ(inner_path("/etc/passwd").error().message(), "refused /etc/passwd in the Java archive");
  // Refused although it would end at "jdk", inside the archive: one ".." is enough.
  EXPECT_EQ(inner_path("jdk/bin/..").error().message(), "refused jdk/bin/.. in the Java archive");
  EXPECT_EQ(slashed("a//b/./c/"), "a/b/c");
  // A leading "." and each ".." stay as written; nothing is resolved by text.
  EXPECT_EQ(slashed("./a/../b"), "./a/../b");
}

TEST(JavaArchive, UnpacksATarWithoutItsTopFolder) {
  tervane_testkit::TempDir dir_;
  // Mixes names with and without "./", which must land in the same tree. There is no entry for
  // "lib", so its folder has to be made for the link.
  auto tgz = tar_file(dir_.path() / "jdk.tar.gz", {dir("jdk-21/"),
                                                    file("jdk-21/release", "JAVA_VERSION=\"21\"\n"),
                                                    dir("./jdk-21/bin"),
                                                    file("./jdk-21/bin/java", "ELF", 0755),
                                                    file("NOTICE", "top level"),
                                                    symlink("jdk-21/lib/java", "../bin/java"),
                                                    hardlink("jdk-21/bin/java-copy", "jdk-21/bin/java"),
                                                    {"jdk-21/fifo", AE_IFIFO}});
  auto staging = dir_.path() / "staging";
  auto done = unpack(tgz, false, staging);
  ASSERT_TRUE(done) << done.error().message();
  // NOTICE lies beside the top folder and the fifo is neither file, folder nor link, so both are
  // missing here without causing an error.
  EXPECT_EQ(listing(staging),
            (std::vector<std::string>{"bin", "bin/java", "bin/java-copy", "lib", "lib/java", "release"}));
  EXPECT_EQ(tervane_testkit::file_contents(staging / "release"), "JAVA_VERSION=\"21\"\n");
  EXPECT_EQ(mode_of(staging / "bin/java"), 0755);
  EXPECT_EQ(fs::read_symlink(staging / "lib/java"), "../bin/java");
  // Reads through the link, so it also proves that the relative target still fits after the top
  // folder was dropped.
  EXPECT_EQ(tervane_testkit::file_contents(staging / "lib/java"), "ELF");
  // The hard link is a copy of its own: changing one leaves the other.
  EXPECT_FALSE(fs::equivalent(staging / "bin/java", staging / "bin/java-copy"));
  // The temporary stream closes at the end of this statement, so the new content is on disk before
  // the copy is read.
  std::ofstream(staging / "bin/java", std::ios::trunc) << "changed";
  EXPECT_EQ(tervane_testkit::file_contents(staging / "bin/java-copy"), "ELF");
}

TEST(JavaArchive, RefusesHostileTarsAndWritesNothingOutside) {
  struct Case {
    std::string name;
    std::vector<TarEntry> entries;
    std::string error;  // empty: any refusal of the reader or the disk writer
  };
  // In "link chain", a/up leads to the staging folder itself, so "a/up/.." leads to its parent;
  // the file must not be written through it. "link chain alone" writes no file, so only the check
  // after unpacking can find it. "write through a link it made" fails although "bin" lies inside,
  // and a hard link fails if its target comes later in the archive.
  const std::vector<Case> cases = {
      {"traversal", {file("jdk/../../evil", "x")}, "refused jdk/../../evil in the Java archive"},
      {"absolute", {file("/tmp/evil", "x")}, "refused /tmp/evil in the Java archive"},
      {"link climbing out", {symlink("jdk/lib/x", "../../evil")}, "refused ../../evil in the Java archive"},
      {"absolute link", {symlink("jdk/lib/x", "/etc/passwd")}, "refused /etc/passwd in the Java archive"},
      {"link without target", {symlink("jdk/lib/x", "")}, "refused a link without a target in the Java archive"},
      // Each link stays inside by its text; together they lead to the staging folder's parent.
      {"link chain", {symlink("jdk/a/up", ".."), symlink("jdk/out", "a/up/.."), file("jdk/out/evil", "x")}, ""},
      {"link chain alone",
       {symlink("jdk/a/up", ".."), symlink("jdk/out", "a/up/..")},
       "refused a/up/.. in the Java archive"},
      {"write through a link it made", {dir("jdk/bin"), symlink("jdk/lib", "bin"), file("jdk/lib/evil", "x")}, ""},
      {"hard link to nothing yet", {hardlink("jdk/copy", "jdk/later"), file("jdk/later", "x")}, ""},
      {"hard link out of the tree",
       {hardlink("jdk/copy", "jdk/../../etc/passwd")},
       "refused jdk/../../etc/passwd in the Java archive"},
  };
  for (const auto& c : cases) {
    tervane_testkit::TempDir dir_;
    auto tgz = tar_file(dir_.path() / "a.tar.gz", c.entries);
    // With staging one level down, a path that climbs one step ends in "box/evil" and one that
    // climbs two ends in "evil"; both are checked below.
    fs::create_directories(dir_.path() / "box");
    auto staging = dir_.path() / "box/staging";
    auto done = unpack(tgz, false, staging);
    ASSERT_FALSE(done) << c.name;
    // Where the refusal comes from the archive library, its wording is not fixed here.
    if (!c.error.empty()) {
      EXPECT_EQ(done.error().message(), c.error) << c.name;
    }
    // The listing is sorted, so a stray "evil" beside the staging folder would come first.
    EXPECT_EQ(listing(dir_.path() / "box").front(), "staging") << c.name;
    EXPECT_FALSE(fs::exists(dir_.path() / "box/evil")) << c.name;
    EXPECT_FALSE(fs::exists(dir_.path() / "evil")) << c.name;
    // No link left behind leads out of the staging folder.
    for (const auto& name : listing(staging)) {
      std::error_code error;
      auto real = fs::weakly_canonical(staging / name, error);
      if (!error) {
        EXPECT_TRUE(real.string().starts_with(fs::canonical(staging).string())) << c.name << ": " << name;
      }
    }
  }
}

// Data that is no archive and a file that does not exist must both come back as errors.
TEST(JavaArchive, RefusesADamagedTar) {
  tervane_testkit::TempDir dir_;
  auto bad = dir_.write("bad.tar.gz", "not an archive at all");
  EXPECT_FALSE(unpack(bad, false, dir_.path() / "staging"));
  EXPECT_FALSE(unpack(dir_.path() / "missing.tar.gz", false, dir_.path() / "staging"));
}

struct ZipEntry {
  std::string name;
  std::string content;
  std::optional<std::uint32_t> unix_mode;  // none: no Unix attributes
};

fs::path write_zip(const fs::path& file, const std::vector<ZipEntry>& entries) {
  namespace hostile = tervane_archive::testing;
  std::vector<hostile::ZipEntry> crafted;
  for (const auto& e : entries) {
    // An entry without a mode is written with bare attributes, so the 0 filled in for it does not
    // stand for a real mode.
    crafted.push_back({.name = e.name,
                       .content = e.content,
                       .encrypted = false,
                       .attributes = e.unix_mode ? hostile::Attributes::Unix : hostile::Attributes::Bare,
                       .unix_mode = e.unix_mode.value_or(0)});
  }
  EXPECT_TRUE(hostile::write_zip(file, crafted)) << file;
  return file;
}

TEST(JavaArchive, UnpacksAZipWithoutItsTopFolderOrItsLinks) {
  tervane_testkit::TempDir dir_;
  // The modes include the file type: 040755 is a folder, 0100755 a regular file and 0120777 a
  // symbolic link. The link must be left out without failing the archive.
  auto zip = write_zip(dir_.path() / "jdk.zip", {{"jdk-21/", "", 040755},
                                                 {"jdk-21/bin/java.exe", "MZ", 0100755},
                                                 {"jdk-21/release", "JAVA_VERSION=21", std::nullopt},
                                                 {"jdk-21/lib/link", "../bin/java.exe", 0120777},
                                                 {"jdk-21/conf/", "", 040755},
                                                 {"LICENSE", "top", 0100644}});
  auto staging = dir_.path() / "staging";
  auto done = unpack(zip, true, staging);
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(listing(staging), (std::vector<std::string>{"bin", "bin/java.exe", "conf", "release"}));
  EXPECT_EQ(mode_of(staging / "bin/java.exe"), 0755);
  // The umask can only be read by setting it, so it is put back at once.
  auto mask = ::umask(0);
  ::umask(mask);
  // This entry has no mode, so the file gets the usual 0666 less the umask: with 022 that is 0644.
  EXPECT_EQ(mode_of(staging / "release"), 0666 & ~static_cast<int>(mask));
}

TEST(JavaArchive, RefusesHostileZips) {
  // The last name would stay inside the destination, yet it is refused too because it holds "..".
  for (auto name : {"../evil", "jdk/../../evil", "/evil", "jdk/../evil"}) {
    tervane_testkit::TempDir dir_;
    // A good entry comes first, so the refusal must also work once the unpacking is under way.
    auto zip = write_zip(dir_.path() / "a.zip", {{"jdk/ok", "fine", 0100644}, {name, "x", 0100644}});
    fs::create_directories(dir_.path() / "box");
    auto done = unpack(zip, true, dir_.path() / "box/staging");
    ASSERT_FALSE(done) << name;
    // The message must quote the name as it stands in the archive, not a cleaned form of it.
    EXPECT_EQ(done.error().message(), "refused " + std::string(name) + " in the Java archive");
    EXPECT_FALSE(fs::exists(dir_.path() / "evil"));
    EXPECT_FALSE(fs::exists(dir_.path() / "box/evil"));
  }
  tervane_testkit::TempDir dir_;
  // The text starts with the letters of a zip signature but holds no archive, so opening it has to
  // fail.
  EXPECT_FALSE(unpack(dir_.write("bad.zip", "PK not really"), true, dir_.path() / "staging"));
}

}  // namespace
}  // namespace tervane_core::java::archive
