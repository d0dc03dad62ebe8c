/*
 * Exercises the file layer against real files in a temporary folder. Each test on the Items
 * fixture builds its own game tree, calls the functions of items, and checks both the returned
 * value or error and what is left on disk. The cases lean on the edges: links in place of folders
 * or files, clashing names, and archive entries at or beyond the size limit.
 */
#include "tervane_core/content/installed/items.hpp"

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::content::installed {
namespace {

namespace fs = std::filesystem;
using tervane_archive::testing::write_zip;

// The game folder is only named, not created, so each test makes the parts it needs. `dir` must
// stay declared before `game`, whose initialiser uses it.
class Items : public ::testing::Test {
 protected:
  tervane_testkit::TempDir dir;
  fs::path game = dir.path() / "game";

  // Reduces a scan to its on-disk names, in listed order.
  std::vector<std::string> names(ProjectKind kind) {
    auto listed = items::scan(game, kind);
    EXPECT_TRUE(listed) << listed.error().message();
    std::vector<std::string> out;
    for (const auto& item : *listed) out.push_back(item.file_name);
    return out;
  }
};

// Two of the six entries in "mods" survive: "c.zip" has the wrong extension, ".hidden.jar" starts
// with a dot, "d" is a folder and "e.jar" is a link. The keys "a.jar" and "b.jar" then give the
// order.
TEST_F(Items, ListsOnlyContentOfTheKindSortedByLowerCasedName) {
  dir.write("game/mods/b.jar.disabled", "b");
  dir.write("game/mods/A.JAR", "aa");
  dir.write("game/mods/c.zip", "c");
  dir.write("game/mods/.hidden.jar", "h");
  fs::create_directories(game / "mods" / "d");
  fs::create_symlink(game / "mods" / "A.JAR", game / "mods" / "e.jar");
  auto mods = items::scan(game, ProjectKind::mod);
  ASSERT_TRUE(mods);
  ASSERT_EQ(mods->size(), 2U);
  EXPECT_EQ((*mods)[0].file_name, "A.JAR");
  EXPECT_TRUE((*mods)[0].enabled);
  EXPECT_EQ((*mods)[0].size, 2U);
  EXPECT_GT((*mods)[0].modified, 0U);
  EXPECT_EQ((*mods)[1].file_name, "b.jar.disabled");
  EXPECT_EQ((*mods)[1].name, "b.jar");
  EXPECT_FALSE((*mods)[1].enabled);

  // The keys are "pack.zip" and "unpacked", so the zip comes first; plain byte order would put the
  // capital U ahead.
  dir.write("game/resourcepacks/pack.zip", "p");
  dir.write("game/resourcepacks/pack.jar", "p");
  fs::create_directories(game / "resourcepacks" / "Unpacked");
  auto packs = items::scan(game, ProjectKind::resource_pack);
  ASSERT_TRUE(packs);
  ASSERT_EQ(packs->size(), 2U);
  EXPECT_EQ((*packs)[0].file_name, "pack.zip");
  EXPECT_EQ((*packs)[1].file_name, "Unpacked");
  EXPECT_TRUE((*packs)[1].is_dir);
  EXPECT_EQ((*packs)[1].size, 0U);

  // No "shaderpacks" folder was made, which gives an empty list rather than an error.
  EXPECT_TRUE(names(ProjectKind::shader).empty());
  EXPECT_EQ(items::scan(game, ProjectKind::modpack).error(), ContentError::modpack());
}

// Quotes and line breaks in a name are escaped, so a message stays on one line and shows where the
// name ends.
TEST(ContentErrors, NameTheEntryInQuotedForm) {
  const std::vector<std::pair<ContentError, std::string>> cases = {
      {ContentError::storage(std::make_error_code(std::errc::no_space_on_device)),
       "content storage failed: No space left on device"},
      {ContentError::modpack(), "modpacks are installed as instances"},
      {ContentError::unsafe_name("../a\nb"), "unsafe file name \"../a\\nb\""},
      {ContentError::not_installed("a \"b\".jar"), "\"a \\\"b\\\".jar\" is not installed"},
      {ContentError::already_exists("x.jar"), "\"x.jar\" already exists"},
      {ContentError::wrong_kind("p.zip"), "\"p.zip\" is not this kind of content"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
  EXPECT_EQ(ServiceError(ContentError::modpack()).message(), "modpacks are installed as instances");
  EXPECT_TRUE(ServiceError(ContentError::modpack()).is(ServiceError::Kind::Content));
}

// The link's target exists, so a scan that followed it would succeed with an empty list. The
// imported file is a valid jar, which leaves the folder check as the one that refuses it.
TEST_F(Items, RefusesAContentFolderThatIsALink) {
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directories(game);
  fs::create_symlink(dir.path() / "elsewhere", game / "mods");
  auto listed = items::scan(game, ProjectKind::mod);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().message(), "\"mods\" is a link; it could lead outside the instance");
  EXPECT_EQ(items::import(game, ProjectKind::mod, dir.write("x.jar", "x")).error().kind(), ContentError::Kind::Link);
}

TEST_F(Items, DisablesAndEnablesByTheSuffix) {
  dir.write("game/mods/a.jar", "a");
  EXPECT_EQ(items::set_enabled(game, ProjectKind::mod, "a.jar", false), "a.jar.disabled");
  EXPECT_TRUE(fs::exists(game / "mods" / "a.jar.disabled"));
  // Disabling a disabled entry changes nothing and does not add a second suffix.
  EXPECT_EQ(items::set_enabled(game, ProjectKind::mod, "a.jar.disabled", false), "a.jar.disabled");

  // Enabling would rename onto the existing "x.jar", so it is refused and both files stay.
  dir.write("game/mods/x.jar", "new");
  dir.write("game/mods/x.jar.disabled", "old");
  auto clash = items::set_enabled(game, ProjectKind::mod, "x.jar.disabled", true);
  ASSERT_FALSE(clash);
  EXPECT_EQ(clash.error(), ContentError::already_exists("x.jar"));
  EXPECT_TRUE(fs::exists(game / "mods" / "x.jar.disabled"));

  EXPECT_EQ(items::set_enabled(game, ProjectKind::mod, "../x.jar", true).error().kind(),
            ContentError::Kind::UnsafeName);
  // Presence is checked before the no-op case, so a missing entry is an error even though its name
  // already reads as enabled.
  EXPECT_EQ(items::set_enabled(game, ProjectKind::mod, "gone.jar", true).error(),
            ContentError::not_installed("gone.jar"));
}

// Removing the link must leave the file it points to, while a real folder goes with everything
// nested in it.
TEST_F(Items, RemovesALinkItselfAndAFolderWithItsContent) {
  const fs::path outside = dir.write("outside.jar", "keep");
  fs::create_directories(game / "mods");
  fs::create_symlink(outside, game / "mods" / "link.jar");
  ASSERT_TRUE(items::remove(game, ProjectKind::mod, "link.jar"));
  EXPECT_TRUE(fs::exists(outside));
  dir.write("game/shaderpacks/Pack/shaders/a.fsh", "x");
  ASSERT_TRUE(items::remove(game, ProjectKind::shader, "Pack"));
  EXPECT_FALSE(fs::exists(game / "shaderpacks" / "Pack"));
}

TEST_F(Items, ImportsThroughAHiddenTemporaryAndRefusesClashes) {
  const fs::path chosen = dir.write("downloads/y.jar", "y-bytes");
  EXPECT_EQ(items::import(game, ProjectKind::mod, chosen), "y.jar");
  EXPECT_EQ(tervane_archive::testing::read_bytes(game / "mods" / "y.jar"), "y-bytes");
  EXPECT_FALSE(fs::exists(game / "mods" / ".y.jar.part"));
  // A byte-identical copy counts as imported; different bytes under the same name do not.
  EXPECT_EQ(items::import(game, ProjectKind::mod, chosen), "y.jar");
  // Same name but different bytes, so the digests differ and the installed file is kept.
  EXPECT_EQ(items::import(game, ProjectKind::mod, dir.write("other/y.jar", "other")).error(),
            ContentError::already_exists("y.jar"));

  // The bytes are equal here, yet the disabled twin alone is enough to refuse the import.
  dir.write("game/mods/x.jar.disabled", "x");
  EXPECT_EQ(items::import(game, ProjectKind::mod, dir.write("downloads/x.jar", "x")).error(),
            ContentError::already_exists("x.jar"));
  EXPECT_EQ(items::import(game, ProjectKind::mod, dir.write("downloads/p.zip", "p")).error(),
            ContentError::wrong_kind("p.zip"));
  // `chosen` is a jar, and a resource pack has to be a zip.
  EXPECT_EQ(items::import(game, ProjectKind::resource_pack, chosen).error(), ContentError::wrong_kind("y.jar"));
  // import tests the raw name, which ends in ".disabled" and not in ".jar".
  EXPECT_EQ(items::import(game, ProjectKind::mod, dir.write("downloads/z.jar.disabled", "z")).error().kind(),
            ContentError::Kind::WrongKind);
}

// Links sit at two names a temporary might use. Writing through either would change "outside.txt",
// so its content is the proof.
TEST_F(Items, ImportNeverWritesThroughALinkLeftAtATemporaryName) {
  const fs::path outside = dir.write("outside.txt", "keep");
  fs::create_directories(game / "mods");
  for (const char* name : {".y.jar.part", "y.jar.part"}) fs::create_symlink(outside, game / "mods" / name);
  EXPECT_EQ(items::import(game, ProjectKind::mod, dir.write("downloads/y.jar", "y-bytes")), "y.jar");
  EXPECT_EQ(tervane_archive::testing::read_bytes(outside), "keep");
  EXPECT_EQ(tervane_archive::testing::read_bytes(game / "mods" / "y.jar"), "y-bytes");
  // Neither link is listed: one starts with a dot, and the other is not a regular file.
  EXPECT_EQ(names(ProjectKind::mod), std::vector<std::string>{"y.jar"});
}

// These are the well-known SHA-1 digests of the empty input and of "abc"; a missing file gives an
// error, not the digest of nothing.
TEST_F(Items, HashesAFileAsLowerCaseHex) {
  EXPECT_EQ(items::sha1_hex(dir.write("empty", "")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(items::sha1_hex(dir.write("abc", "abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_FALSE(items::sha1_hex(dir.path() / "missing"));
}

// An entry of exactly 1,048,576 bytes is read in full and one byte more is refused. The byte E9 at
// the end of "latin.json" is Latin-1 and not valid UTF-8.
TEST_F(Items, ReadsOnlyBoundedPlainUtf8Entries) {
  const fs::path jar = dir.path() / "m.jar";
  ASSERT_TRUE(write_zip(jar, {{"ok.json", "{}"},
                              {"big.json", std::string(items::entry_limit + 1, 'a')},
                              {"limit.json", std::string(items::entry_limit, 'a')},
                              {"secret.json", "{}", true},
                              {"latin.json", "caf\xE9"}}));
  auto archive = tervane_archive::zip::Reader::open(jar);
  ASSERT_TRUE(archive);
  EXPECT_EQ(items::read_entry(*archive, "ok.json"), "{}");
  EXPECT_EQ(items::read_entry(*archive, "limit.json")->size(), items::entry_limit);
  EXPECT_FALSE(items::read_entry(*archive, "big.json"));
  EXPECT_FALSE(items::read_entry(*archive, "secret.json"));
  EXPECT_FALSE(items::read_entry(*archive, "latin.json"));
  EXPECT_FALSE(items::read_entry(*archive, "missing.json"));
}

// The entry holds 1,048,586 bytes but declares 10, so it passes the early size check and has to be
// refused by the bounded read.
TEST_F(Items, ReadsNoMoreThanTheLimitWhenTheDeclaredSizeLies) {
  const fs::path jar = dir.path() / "liar.jar";
  ASSERT_TRUE(write_zip(jar, {{"fabric.mod.json", std::string(items::entry_limit + 10, ' ')}}));
  tervane_archive::testing::declare_size(jar, "fabric.mod.json", 10);
  auto archive = tervane_archive::zip::Reader::open(jar);
  ASSERT_TRUE(archive);
  EXPECT_FALSE(items::read_entry(*archive, "fabric.mod.json"));
}

}  // namespace
}  // namespace tervane_core::content::installed
