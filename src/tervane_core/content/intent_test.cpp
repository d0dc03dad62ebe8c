/*
 * Pins which refusal install_request gives for each kind of bad input, what a good request
 * contains, which file names pass, and how project origins are stored. The cases build versions in
 * memory and compare requests or errors, so nothing is downloaded. Many inputs break more than one
 * rule on purpose, which fixes the order of the checks as well as their results.
 */
#include "tervane_core/content/intent.hpp"

#include <gtest/gtest.h>

#include "tervane_core/display.hpp"

namespace tervane_core::content {
namespace {

// Gives a version whose one file is not marked primary unless the caller says so, so install_file
// falls back to the first. The two ids are what produce "content:proj:ver" below.
Version with_file(VersionFile file) {
  Version v;
  v.id = "ver";
  v.project_id = "proj";
  v.files = {std::move(file)};
  return v;
}

TEST(InstallRequest, RefusesModpacksMissingFilesAndUnsafeNames) {
  const auto game = std::filesystem::path("/data/profiles/a/game");
  // This file also lacks a size and a digest, so getting the modpack message shows that the kind
  // is judged first.
  auto modpack = install_request(ProjectKind::modpack, with_file({.url = "u", .filename = "p.mrpack"}), game, {"u"});
  EXPECT_EQ(modpack.error().message(), "modpacks are installed as instances");
  auto empty = install_request(ProjectKind::mod, Version{}, game, {"u"});
  EXPECT_EQ(empty.error().message(), "version has no downloadable file");
  // With no size or digest either, this shows that the name is judged before the means of
  // checking.
  auto evil = install_request(ProjectKind::mod, with_file({.filename = "../evil.jar"}), game, {"https://x/e.jar"});
  EXPECT_EQ(evil.error().message(), "unsafe file name \"../evil.jar\"");
  // Size 1 gets the file past the checkable test, so it is the empty address list that the
  // transfer library refuses.
  auto nowhere = install_request(ProjectKind::mod, with_file({.filename = "a.jar", .size = 1}), game, {});
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().kind(), IntentError::Kind::Transfer);
  // checkable asks only whether a digest is present, not whether it is well formed, so "xyz" gets
  // as far as the transfer library and is refused there.
  auto bad_digest =
      install_request(ProjectKind::mod, with_file({.filename = "a.jar", .sha1 = "xyz"}), game, {"https://x"});
  EXPECT_EQ(bad_digest.error().kind(), IntentError::Kind::Transfer);
  // Nothing to check it by: an endless answer would be written and published.
  auto unchecked = install_request(ProjectKind::mod, with_file({.filename = "a.jar"}), game, {"https://x/a.jar"});
  ASSERT_FALSE(unchecked);
  EXPECT_EQ(unchecked.error().kind(), IntentError::Kind::Unchecked);
  EXPECT_EQ(unchecked.error().message(), "the file has neither a size nor a checksum to check it by");
}

TEST(InstallRequest, PutsTheFileIntoTheKindsFolderWithItsChecks) {
  const auto game = std::filesystem::path("/data/profiles/a/game");
  // The file's own url, "own", must not turn up among the sources: only the caller's addresses
  // count, in their given order. A size without a digest is enough to be accepted.
  auto shader = install_request(ProjectKind::shader, with_file({.url = "own", .filename = "pack.zip", .size = 7}), game,
                                {"https://one/pack.zip", "https://two/pack.zip"});
  ASSERT_TRUE(shader);
  EXPECT_EQ(shader->destination, game / "shaderpacks" / "pack.zip");
  EXPECT_EQ(shader->id, "content:proj:ver");
  EXPECT_EQ(shader->sources, (std::vector<std::string>{"https://one/pack.zip", "https://two/pack.zip"}));
  EXPECT_EQ(shader->expected_size, 7u);
  EXPECT_FALSE(shader->expected_digest);

  // With both values known, both expectations must survive, although the size is set before the
  // request is moved through expect_sha1.
  const std::string sha1 = "0123456789abcdef0123456789abcdef01234567";
  auto mod = install_request(ProjectKind::mod, with_file({.filename = "a.jar", .size = 42, .sha1 = sha1}), game,
                             {"https://x/a.jar"});
  ASSERT_TRUE(mod);
  EXPECT_EQ(mod->destination, game / "mods" / "a.jar");
  EXPECT_EQ(mod->expected_size, 42u);
  EXPECT_EQ(mod->expected_digest, (tervane_transfer::ContentDigest{tervane_transfer::ContentDigest::Kind::Sha1, sha1}));
  auto pack =
      install_request(ProjectKind::resource_pack, with_file({.filename = "r.zip", .sha1 = sha1}), game, {"https://x"});
  EXPECT_EQ(pack->destination, game / "resourcepacks" / "r.zip");
}

TEST(SafeFileName, RefusesWhatCouldLeaveOrHideInTheFolder) {
  // The last two names end and begin with white space outside ASCII, written as UTF-8 bytes, so
  // trimming plain spaces alone would not be enough.
  for (const char* name : {"", ".", "..", "a/b", "a:b", "a\\b", " a.jar", "a.jar ", "a\tb", "a\nb", "a\u0085b",
                           "a\xC2\xA0", "\xE3\x80\x80x"})
    EXPECT_FALSE(is_safe_file_name(name)) << name;
  // Two dots are refused as a whole name or at the front, not in the middle, so "mod..jar" passes.
  for (const char* name : {"mod..jar", "my mod.jar", "模组.jar", "мод.zip"})
    EXPECT_TRUE(is_safe_file_name(name)) << name;
  // 251 letters and the 4 of ".jar" make 255 bytes, exactly the limit.
  EXPECT_TRUE(is_safe_file_name(std::string(251, 'a') + ".jar"));
}

TEST(InstallRequest, RefusesHiddenMisleadingAndOverlongNamesAsOtherUnsafeNames) {
  // A dot name is never listed in the game's content, so the player could not see, disable or
  // remove it; a bidirectional control shows one extension for another; a name past 255 bytes
  // no usual file system holds.
  const auto game = std::filesystem::path("/data/profiles/a/game");
  // The last name is 252 + 4 = 256 bytes, one past the limit.
  const std::string names[] = {".sodium.jar",   "..mod.jar",   "x\u202Eraj.exe",
                               "mod\u2067.jar", "a\u200F.zip", std::string(252, 'a') + ".jar"};
  // Modpack is left out because its kind is refused before the name is looked at.
  for (const ProjectKind kind : {ProjectKind::mod, ProjectKind::resource_pack, ProjectKind::shader}) {
    for (const std::string& name : names) {
      auto refused = install_request(kind, with_file({.filename = name}), game, {"https://x/a.jar"});
      ASSERT_FALSE(refused) << name;
      EXPECT_EQ(refused.error().kind(), IntentError::Kind::UnsafeFileName) << name;
      EXPECT_EQ(refused.error().message(), "unsafe file name " + quoted(name)) << name;
    }
  }
}

TEST(ProjectOrigin, ModrinthProjectsAreStoredBare) {
  struct Case {
    std::string text;
    ProjectOrigin origin;
    std::string stored;
  };
  // Parsing and storing are checked apart because they are not exact inverses:
  // "tervane.modrinth/abc" is read in full but stored as "abc".
  const Case cases[] = {
      {"abc", {"tervane.modrinth", "abc"}, "abc"},
      {"tervane.modrinth/abc", {"tervane.modrinth", "abc"}, "abc"},
      {"tervane.curseforge/123", {"tervane.curseforge", "123"}, "tervane.curseforge/123"},
      {"a/b/c", {"a", "b/c"}, "a/b/c"},
      {"", {"tervane.modrinth", ""}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProjectOrigin::parse(c.text), c.origin) << c.text;
    EXPECT_EQ(c.origin.stored(), c.stored) << c.text;
  }
}

}  // namespace
}  // namespace tervane_core::content
