/*
 * Tests the version helpers with plain values, and the view's compatibility check by answering its
 * requests by hand. The fixture's files have data versions equal to, below and above that of the
 * game's "1.20", plus one that cannot be read. Request counts show when the view asks, and when it
 * must not ask again. The trial conversion itself runs as a job, so its report has to be waited
 * for, while the other outcomes are checked directly.
 */
#include "tervane_ui/schematic_studio/versions.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/schematic_studio/launchers_test_support.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert the optionals they read
namespace tervane_ui::schematic_studio {
namespace {

using launch_testing::catalog_of;
using launch_testing::versioned_bytes;
using tervane_schematic::convert::Loss;

// Named by how the file's data version compares with 3465, the number of "1.20" in the list below.
const std::string kVersionsSame = "/g/schematics/same.litematic";
const std::string kVersionsOlder = "/g/schematics/older.litematic";
const std::string kVersionsNewer = "/g/schematics/newer.litematic";
const std::string kVersionsUnreadable = "/g/schematics/unreadable.litematic";
const launch_testing::Versions kVersionsKnown = {{"1.21", 3953}, {"1.20", 3465}, {"1.19", 3337}};

class VersionsTest : public launch_testing::StudioLaunchFixture {
 protected:
  void SetUp() override {
    StudioLaunchFixture::SetUp();
    contents[kVersionsSame] = versioned_bytes(3465, {"minecraft:cherry_log"});
    contents[kVersionsOlder] = versioned_bytes(3337, {"minecraft:stone"});
    // Holds one block the test catalogues lack, one they have and one from a mod, so a report
    // shows which of them it names.
    contents[kVersionsNewer] = versioned_bytes(3953, {"minecraft:cherry_log", "minecraft:stone", "gears:cog"});
    contents[kVersionsUnreadable] = Bytes{'n', 'o', 't'};
  }
};

TEST(VersionName, NamesTheFirstEntryOfADataVersionOrSaysTheNumber) {
  // The fallback sentence is translated, so the language is fixed first.
  i18n::apply_language(i18n::Language::English, {});
  // Two entries share 3953 to show that the first wins, and 4294967295 wraps to -1 when read as
  // signed.
  const launch_testing::Versions known = {{"1.21", 3953}, {"1.21-rc", 3953}, {"big", 4294967295U}};
  EXPECT_EQ(versions::version_name(known, 3953), "1.21");
  EXPECT_EQ(versions::version_name(known, -1), "big");  // read as signed
  EXPECT_EQ(versions::version_name(known, 3465), "Data version 3465");
  EXPECT_EQ(versions::version_name({}, 0), "Data version 0");
}

Loss loss_of(std::string block, std::string kind = "missing_block") {
  Loss loss;
  loss.location = std::move(block);
  loss.kind = std::move(kind);
  return loss;
}

TEST(MissingBlocks, ListsVanillaMissingBlocksOnceInByteOrder) {
  // Covers a repeat, a modded block and a vanilla block with another kind of loss; the last two
  // must not be listed.
  const std::vector<Loss> losses = {
      loss_of("minecraft:pale_oak_log"), loss_of("minecraft:cherry_log"), loss_of("minecraft:pale_oak_log"),
      loss_of("gears:cog"), loss_of("minecraft:stone", "unknown_property"),
  };
  EXPECT_EQ(versions::missing_blocks(losses),
            (std::vector<std::string>{"minecraft:cherry_log", "minecraft:pale_oak_log"}));
}

TEST_F(VersionsTest, TheGamesOwnAndOlderVersionsNeedNoCheckAndANewerOneIsConverted) {
  start();
  EXPECT_EQ(seen("Versions"), 1U);
  EXPECT_EQ(seen("GameVersion"), 1U);
  know(kVersionsKnown, "1.20");

  // 3465 and 3337 are both at most the game's 3465, so an empty report is there at once and no
  // catalogue is requested.
  for (const auto& file : {kVersionsSame, kVersionsOlder}) {
    open(file);
    ASSERT_TRUE(view->compat()) << file;
    EXPECT_EQ(*view->compat(), (CompatDone{file, "1.20", {}}));
  }
  EXPECT_EQ(seen("Catalogs"), 0U);

  open(kVersionsNewer);
  // The report for the older file must vanish as soon as the check for this one begins.
  EXPECT_FALSE(view->compat());
  EXPECT_EQ(view->compat_checking(), (CompatChecking{kVersionsNewer, "1.20"}));
  const auto asked = held<command::Catalogs>();
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].version, "1.20");
  EXPECT_EQ(asked[0].data_version, 3953);

  // The catalogue has no cherry log but does have an oak log, which the suggestion is expected to
  // pick.
  answer<command::Catalogs>(
      event::Catalogs{catalog_of({"minecraft:stone", "minecraft:oak_log", "minecraft:dirt"}), "1.20"});
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return view->compat().has_value(); }));
  const CompatDone& report = *view->compat();
  EXPECT_EQ(report.file, kVersionsNewer);
  // The mod's block is not the game's business; the vanilla one is listed once.
  EXPECT_EQ(report.missing, (std::vector<std::string>{"minecraft:cherry_log"}));
  EXPECT_EQ(view->compat_suggestions(), (std::map<std::string, std::string>{{"minecraft:cherry_log", "minecraft:oak_log"}}));
  EXPECT_FALSE(view->compat_checking());
}

TEST_F(VersionsTest, NoReportWithoutTheGamesVersionInTheListOrForAnotherVersionsAnswer) {
  start();
  // "1.20.5" has no entry in the list, so there is no target number and the check stops before it
  // is marked or catalogues are requested.
  know(kVersionsKnown, "1.20.5");
  open(kVersionsNewer);
  EXPECT_FALSE(view->compat());
  EXPECT_FALSE(view->compat_checking());
  EXPECT_EQ(seen("Catalogs"), 0U);

  // Starts over with a new view, so that the second half can give the game a version the list does
  // have.
  view.reset();
  start();
  know(kVersionsKnown, "1.20");
  open(kVersionsNewer);
  // Sent straight to the view because nothing asked for "1.19". The check must go on waiting for
  // "1.20".
  view->event(event::Catalogs{catalog_of({"minecraft:stone"}), "1.19"});
  settle();
  EXPECT_EQ(view->compat_checking(), (CompatChecking{kVersionsNewer, "1.20"}));
  EXPECT_FALSE(view->compat());
  // A failed answer for the report's version leaves no report and raises nothing.
  answer<command::Catalogs>(event::Catalogs{std::unexpected(std::string("no assets")), "1.20"});
  EXPECT_FALSE(view->compat_checking());
  EXPECT_FALSE(view->compat());
  EXPECT_TRUE(view->toasts().empty());
}

TEST_F(VersionsTest, AFailedVersionListIsNotAskedAgainUntilTheNextFileOrRetry) {
  start();
  answer<command::Versions>(event::Versions{std::unexpected(std::string("install failed: block asset index unreachable"))});
  answer<command::GameVersion>(event::GameVersion{std::string("1.20")});
  settle();
  // Both arrivals try the check again, but neither may repeat the failed request, or an
  // unreachable service would be asked without end.
  EXPECT_EQ(seen("Versions"), 1U);
  ASSERT_TRUE(view->versions() && view->versions()->failed());
  EXPECT_EQ(*view->versions()->failed(), "install failed: block asset index unreachable");

  open(kVersionsNewer);  // a new file's analysis asks once more
  EXPECT_EQ(seen("Versions"), 2U);
  answer<command::Versions>(event::Versions{std::unexpected(std::string("install failed: block asset index unreachable"))});
  // The second failure does not lead to a third request either; one new file is worth one attempt.
  EXPECT_EQ(seen("Versions"), 2U);
  EXPECT_FALSE(view->compat());

  view->open_convert_to(std::nullopt);  // the dialog's open asks again, and so does its retry
  EXPECT_EQ(seen("Versions"), 3U);
  answer<command::Versions>(event::Versions{std::unexpected(std::string("down"))});
  auto dialog = converts.back().lock();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(*dialog->shown->failed(), "down");
  // Stands for the retry in the dialog, which goes through the callback the view gave it.
  dialog->setup.want_versions();
  settle();
  EXPECT_EQ(seen("Versions"), 4U);
  // The dialog shows the new attempt as loading, no longer the old error.
  EXPECT_TRUE(dialog->shown->loading());
}

TEST_F(VersionsTest, AnAnswerForAFileNoLongerOpenLeavesNoCheckSoReopeningAsksAgain) {
  start();
  know(kVersionsKnown, "1.20");
  open(kVersionsNewer);
  view->select_file(kVersionsUnreadable);  // no analysis: the report is left alone
  settle();
  ASSERT_TRUE(view->inspection().failed());
  EXPECT_EQ(view->compat_checking(), (CompatChecking{kVersionsNewer, "1.20"}));
  // The version matches, but the file to convert is no longer the open one, so the check is
  // dropped without a trial.
  answer<command::Catalogs>(event::Catalogs{catalog_of({"minecraft:stone"}), "1.20"});
  EXPECT_FALSE(view->compat_checking());
  EXPECT_FALSE(view->compat());

  open(kVersionsNewer);
  // A second request proves that the mark was cleared: had it stayed, reopening would have looked
  // like a check already running.
  EXPECT_EQ(seen("Catalogs"), 2U);
  answer<command::Catalogs>(event::Catalogs{catalog_of({"minecraft:stone"}), "1.20"});
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return view->compat().has_value(); }));
  EXPECT_EQ(view->compat()->missing, (std::vector<std::string>{"minecraft:cherry_log"}));
}

TEST_F(VersionsTest, TheEmbeddedStudioAsksForNoVersions) {
  start(/*windowed=*/false);
  // This file would need a check in the window form, so the zero count comes from the embedded
  // form alone.
  open(kVersionsNewer);
  EXPECT_EQ(seen("Versions") + seen("GameVersion") + seen("Catalogs"), 0U);
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
// NOLINTEND(bugprone-unchecked-optional-access)
