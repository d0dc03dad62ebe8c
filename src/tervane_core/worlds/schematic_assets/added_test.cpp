/*
 * Drives the added-packs list through real files in a temporary folder. One test first offers
 * paths that must be refused and then adds, repeats and removes packs on the same list file, so
 * each step depends on what the step before left on disk.
 */
#include "tervane_core/worlds/schematic_assets/added.hpp"

#include <gtest/gtest.h>

#include "tervane_core/worlds/schematic_assets/testing/packs.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::schematic_assets {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

TEST(AddedPacks, OnlyResourcePacksAreAddedAndEachOnce) {
  tervane_testkit::TempDir dir("added");
  const fs::path file = dir.path() / "profiles" / "g" / "schematic-packs.json";
  testing::write_file(dir.path() / "Pack.ZIP", "zip");
  testing::write_file(dir.path() / "pack.rar", "rar");
  fs::create_directories(dir.path() / "only-assets" / "assets");
  testing::write_file(dir.path() / "meta-only" / "pack.mcmeta", "{}");
  fs::create_directories(dir.path() / "plain-folder");

  // One case per reason: a relative path, a wrong extension, a folder with neither marker, and a
  // zip that does not exist.
  for (const fs::path& refused : {fs::path("Pack.ZIP"), dir.path() / "pack.rar", dir.path() / "plain-folder",
                                  dir.path() / "missing.zip"}) {
    auto result = added::add(file, refused);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), refused.native() + " is not a resource pack");
  }
  EXPECT_FALSE(fs::exists(file));

  ASSERT_TRUE(added::add(file, dir.path() / "Pack.ZIP"));
  ASSERT_TRUE(added::add(file, dir.path() / "only-assets"));
  // Overwriting the file drops the two packs just added; the next add must start from this
  // content, which shows that the list is read afresh from disk.
  testing::write_file(file, R"(["junk-to-be-rewritten"])");
  ASSERT_TRUE(added::add(file, dir.path() / "meta-only"));
  // The trailing slash makes a different spelling of the same folder, so the list must not grow.
  auto again = added::add(file, dir.path() / "meta-only/");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, (Paths{"junk-to-be-rewritten", dir.path() / "meta-only"}));
  EXPECT_EQ(read_added(file), *again);

  auto left = added::remove(file, "junk-to-be-rewritten");
  ASSERT_TRUE(left);
  EXPECT_EQ(*left, Paths{dir.path() / "meta-only"});
}

}  // namespace
}  // namespace tervane_core::worlds::schematic_assets
