/*
 * Pins the folder structure as literal paths, so renaming a listed file or folder in the layout
 * fails here before it can strand data already on disk. Further tests cover the natives folder
 * name with and without a loader, the texts accepted as one path component, and the abort on a
 * text that is not.
 */
#include "tervane_core/storage/layout.hpp"

#include <gtest/gtest.h>

namespace tervane_core::storage {
namespace {

TEST(Layout, PathsUnderTheRoot) {
  const Layout layout("/data");
  const std::pair<std::filesystem::path, std::string_view> cases[] = {
      {layout.database(), "/data/launcher.db"},
      {layout.settings(), "/data/settings.json"},
      {layout.activity_log(), "/data/activity.jsonl"},
      {layout.writer_lock(), "/data/locks/writer.lock"},
      {layout.launcher_log(), "/data/logs/launcher.log"},
      {layout.earlier_launcher_log(), "/data/logs/launcher.1.log"},
      {layout.libraries(), "/data/meta/libraries"},
      {layout.assets(), "/data/meta/assets"},
      {layout.versions(), "/data/meta/versions"},
      {layout.natives("1.20.1"), "/data/meta/natives/1.20.1"},
      {layout.content_cache(), "/data/cache/content.sqlite"},
      {layout.translation_cache(), "/data/cache/translations.sqlite"},
      {layout.skin_textures(), "/data/cache/skin-textures"},
      {layout.map_cache(), "/data/cache/world-map/seed"},
      {layout.skin_library_index(), "/data/skins/library.json"},
      {layout.game("pack"), "/data/profiles/pack/game"},
      {layout.history("pack"), "/data/profiles/pack/history.jsonl"},
      {layout.pending_downloads("pack"), "/data/profiles/pack/pending-downloads.json"},
      {layout.schematic_sources("pack"), "/data/profiles/pack/schematic-sources.json"},
      {layout.staging("copy", "pack-2"), "/data/state/operations/copy-pack-2"},
      {layout.deletion("pack", 1700000000), "/data/state/operations/delete-pack-1700000000"},
      {layout.sessions(), "/data/state/sessions"},
      {layout.library_index(), "/data/library.json"},
  };
  // The expected text is converted to a path, so the two sides are compared element by element and
  // not as raw strings.
  for (const auto& [path, expected] : cases) EXPECT_EQ(path, expected);
}

TEST(Layout, NativesFolderNameFollowsTheLoader) {
  EXPECT_EQ(Layout::natives_name("1.20.1", "", std::nullopt), "1.20.1");
  EXPECT_EQ(Layout::natives_name("1.20.1", "fabric", "0.15.0"), "fabric-loader-0.15.0-1.20.1");
  // An empty version and a missing one must give the same name, even with a loader word present.
  EXPECT_EQ(Layout::natives_name("1.20.1", "forge", ""), "1.20.1");
  EXPECT_EQ(Layout::natives_name("1.20.1", "forge", std::nullopt), "1.20.1");
  EXPECT_EQ(Layout::natives_name("1.21.1", "neoforge", "21.1.1"), "neoforge-loader-21.1.1-1.21.1");

  // The temporary layout may end with this statement, because the returned struct owns its paths.
  const auto folders = Layout("/d").launch_folders("g", "1.20.1", "quilt", "0.20.0");
  EXPECT_EQ(folders.natives, "/d/meta/natives/quilt-loader-0.20.0-1.20.1");
  EXPECT_EQ(folders.game, "/d/profiles/g/game");
  EXPECT_EQ(folders.libraries, "/d/meta/libraries");
}

TEST(Layout, PlainComponents) {
  for (std::string_view good : {"pack", "My Pack 2", "1.20.1", "...", "ünïcode", "a.b-c_d"}) {
    EXPECT_TRUE(is_plain_component(good)) << good;
  }
  // The NUL case passes its length of 3, since a view made from the bare literal would end at the
  // NUL and hold only "a", which is a good name.
  const std::string_view bads[] = {
      "", ".", "..", "a/b", "a\\b", std::string_view("a\0b", 3), "line\nbreak", "del\x7F", "c1\xC2\x85"};
  for (std::string_view bad : bads) {
    EXPECT_FALSE(is_plain_component(bad)) << bad;
  }
}

TEST(LayoutDeathTest, RefusesAnIdThatLeavesItsFolder) {
  const Layout layout("/data");
  EXPECT_DEATH((void)layout.game("../../etc"), "not a plain path component");
  // The separator arrives inside a longer name, "fabric-loader-../x-1.20". `natives_name` returns
  // it as it is, and the abort comes from `natives`.
  EXPECT_DEATH((void)layout.natives(Layout::natives_name("1.20", "fabric", "../x")), "not a plain path component");
}

}  // namespace
}  // namespace tervane_core::storage
