/*
 * Checks the studio's dialogs through a fixture whose back end and dialogs are fakes driven by
 * hand, then the saving of PNGs in real temporary folders. A studio test calls `start()`, opens a
 * file from `contents`, and feeds answers with `answer` or `know`; the fake dialogs record what
 * the view passes them. The lists `converts`, `replaces`, `metadata` and `exports` hold weak
 * handles, and `alive` keeps the dialogs in being, so clearing it stands for the user closing
 * them. Work the view defers runs in `settle()` or `pump_until`, so its results are checked after
 * those calls.
 */
#include "tervane_ui/schematic_studio/launchers.hpp"

#include <QTemporaryDir>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "tervane_io/flush_log.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_ui/schematic_studio/export.hpp"
#include "tervane_ui/schematic_studio/launchers_test_support.hpp"
#include "tervane_ui/schematic_studio/png_save.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert the optionals they read
namespace tervane_ui::schematic_studio {
namespace {

using launch_testing::catalog_of;
using launch_testing::versioned_bytes;

const std::string kLaunchTower = "/g/schematics/builds/Tower.litematic";
const std::string kLaunchShed = "/g/schematics/shed.litematic";
const std::string kLaunchBare = "/g/schematics/bare.litematic";
// Newest first, as `replace_catalog` takes the first entry that fits the target.
const launch_testing::Versions kLaunchKnown = {{"1.21", 3953}, {"1.20", 3465}, {"1.19", 3337}};

class LaunchersTest : public launch_testing::StudioLaunchFixture {
 protected:
  void SetUp() override {
    StudioLaunchFixture::SetUp();
    contents[kLaunchTower] = versioned_bytes(3953, {"minecraft:cherry_log", "minecraft:stone"});
    // Version 1000 lies below the whole of `kLaunchKnown`, so this file falls back to the oldest
    // entry, 1.19.
    contents[kLaunchShed] = versioned_bytes(1000, {"minecraft:stone"}, "Shed");
    contents[kLaunchBare] = versioned_bytes(std::nullopt, {"minecraft:stone"}, "");
  }
};

// --- Convert ---------------------------------------------------------------------------------

TEST_F(LaunchersTest, ConvertOpenedBeforeTheGamesVersionTakesItAsTargetWhenItArrives) {
  start();
  // The list is answered before the dialog opens, so `open_convert_to` hands it over ready; the
  // game's version is still unknown, so the target starts empty.
  answer<command::Versions>(event::Versions{kLaunchKnown});
  open(kLaunchTower);
  view->open_convert();
  auto dialog = converts.back().lock();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->target);
  EXPECT_EQ(dialog->setup.opened.file, kLaunchTower);
  EXPECT_EQ(dialog->setup.source_data_version, 3953);
  EXPECT_TRUE(dialog->setup.existing.contains(kLaunchShed));
  EXPECT_TRUE(dialog->shown && dialog->shown->ready());

  // An empty target lets the late game version in: `game_to_dialog` sets 1.20 because the dialog
  // has no target yet.
  answer<command::GameVersion>(event::GameVersion{std::string("1.20")});
  EXPECT_EQ(dialog->target, "1.20");
  EXPECT_EQ(dialog->preselected, "1.20");
}

TEST_F(LaunchersTest, AGivenTargetIsKeptAndOnlyTheNewerDialogTakesAnswers) {
  start();
  open(kLaunchTower);
  view->open_convert_to("1.19");
  auto first = converts.back().lock();
  // A second open takes over the slot while the first dialog is still alive, held by `first`.
  view->open_convert_to("1.19");
  auto second = converts.back().lock();
  ASSERT_TRUE(first && second && first != second);
  know(kLaunchKnown, "1.21");  // the game's own version: no check of its own
  EXPECT_EQ(second->target, "1.19");
  EXPECT_TRUE(first->shown->loading());  // the older one heard nothing more
  EXPECT_TRUE(second->shown->ready());

  // The dialog asks for the catalogues of an older version through the studio.
  first->waiting = "1.19";
  second->waiting = "1.19";
  // The request carries 3953, the file's own data version, while the result below carries 3337,
  // the number `kLaunchKnown` lists for 1.19.
  second->setup.want_catalogs("1.19", 3953);
  const auto asked = held<command::Catalogs>();
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].data_version, 3953);
  answer<command::Catalogs>(event::Catalogs{catalog_of({"minecraft:stone"}), "1.19"});
  ASSERT_EQ(second->converted.size(), 1U);
  EXPECT_EQ(second->converted[0].version, "1.19");
  EXPECT_EQ(second->converted[0].data_version, 3337);
  EXPECT_TRUE(second->converted[0].catalogs);
  EXPECT_TRUE(first->converted.empty());
}

// --- Replace ---------------------------------------------------------------------------------

TEST(ReplaceCatalog, AsksTheNewestVersionNotAboveTheTarget) {
  struct Case {
    std::optional<std::int32_t> schematic;
    std::optional<std::uint32_t> game;
    std::optional<launchers::CatalogAsk> asked;
  };
  // The target 3500 passes over 3953 and takes 3465, so 1.20 is asked while 3500 itself is kept as
  // the data version. A schematic version of 0 or more beats the game's: 1000 with a game at 3465
  // still asks 1.19.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, launchers::CatalogAsk{"1.21", 3953}},  // nothing known: the newest
      {1000, 3465, launchers::CatalogAsk{"1.19", 1000}},                  // older than all: the oldest
      {3500, std::nullopt, launchers::CatalogAsk{"1.20", 3500}},
      {-5, 3337, launchers::CatalogAsk{"1.19", 3337}},  // a negative version counts as none
      {std::nullopt, 3465, launchers::CatalogAsk{"1.20", 3465}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(launchers::replace_catalog(kLaunchKnown, c.schematic, c.game), c.asked)
        << c.schematic.value_or(-1) << " " << c.game.value_or(0);
  }
  EXPECT_EQ(launchers::replace_catalog({}, 3000, std::nullopt), std::nullopt);
}

TEST_F(LaunchersTest, TwoReplaceOpensShareOneCatalogueRequestAndTheOpenDialogGetsIt) {
  start();
  // The game is at 1.20, yet the file's own version 1000 decides, which gives 1.19 below.
  know(kLaunchKnown, "1.20");
  open(kLaunchShed);
  auto first = view->replace_dialog();
  ASSERT_TRUE(first);
  EXPECT_EQ(view->replace_catalog_asked(), "1.19");
  alive.clear();  // closed
  // `first` also holds the dialog, so both references must go before it counts as closed.
  first.reset();
  auto second = view->replace_dialog();
  ASSERT_TRUE(second);
  EXPECT_EQ(seen("Catalogs"), 1U);
  answer<command::Catalogs>(event::Catalogs{catalog_of({"minecraft:stone"}), "1.19"});
  // The answer reaches the dialog open now, although the request was sent for the first.
  auto fake = replaces.back().lock();
  ASSERT_TRUE(fake && fake->catalog && *fake->catalog);
  EXPECT_FALSE(view->replace_catalog_asked());
  EXPECT_EQ(fake->setup.regions, (std::vector<std::string>{"main"}));
  ASSERT_EQ(fake->setup.counts.size(), 1U);
  EXPECT_EQ(fake->setup.counts[0].name, "minecraft:stone");
}

TEST_F(LaunchersTest, AReviewRequestOpensItsDialogAtTheFirstPaintItsConditionsHold) {
  start();
  view->want_dialog("incompatible");
  view->prepare();  // no file yet: the request waits
  settle();
  open(kLaunchShed);
  view->prepare();  // the file is ready, but no report lists missing blocks
  settle();
  EXPECT_TRUE(replaces.empty());
  EXPECT_EQ(view->wanted_dialog(), "incompatible");

  // The report must name the open file and list at least one block; `take_wanted_dialog` then lets
  // the request through.
  view->set_compat(CompatDone{*view->opened(), "1.20", {"minecraft:cherry_log"}});
  view->prepare();
  settle();
  ASSERT_EQ(replaces.size(), 1U);
  EXPECT_EQ(replaces.back().lock()->rows, (std::vector<std::string>{"minecraft:cherry_log"}));
  // Emptied when the dialog was opened, so a later paint does not open it again.
  EXPECT_FALSE(view->wanted_dialog());

  // While a dialog is open the next request waits for it to close.
  view->want_dialog("convert");
  view->prepare();
  settle();
  EXPECT_TRUE(converts.empty());
  // With the dialog gone its handle expires and `dialog_open()` turns false, although the slot
  // still holds the replace kind.
  alive.clear();
  view->prepare();
  settle();
  EXPECT_EQ(converts.size(), 1U);
  EXPECT_FALSE(view->wanted_dialog());
}

TEST_F(LaunchersTest, ChoosingReplacementsClosesConvertAndPresetsTheKeptBlocks) {
  start();
  open(kLaunchTower);
  view->open_convert_to("1.19");
  auto convert = converts.back();
  // The temporary from `lock()` keeps the dialog alive until the call returns, even though the
  // call closes it; expiry can therefore be checked only afterwards.
  convert.lock()->setup.replace_kept({"minecraft:cherry_log", "minecraft:pale_oak_log"},
                                     {{"minecraft:cherry_log", "minecraft:oak_log"}});
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(convert.expired());
  auto replace = replaces.back().lock();
  ASSERT_TRUE(replace);
  EXPECT_EQ(replace->rows, (std::vector<std::string>{"minecraft:cherry_log", "minecraft:pale_oak_log"}));
  EXPECT_EQ(replace->suggested, (std::map<std::string, std::string>{{"minecraft:cherry_log", "minecraft:oak_log"}}));
  EXPECT_TRUE(view->dialog().replace());

  // Opens a new dialog for one block state: the id becomes the row, and the bracketed part splits
  // into pairs in their written order.
  view->open_replace_for("minecraft:oak_stairs[facing=north,half=top]");
  auto single = replaces.back().lock();
  EXPECT_EQ(single->rows, (std::vector<std::string>{"minecraft:oak_stairs"}));
  EXPECT_EQ(single->preset_properties,
            (std::vector<std::pair<std::string, std::string>>{{"facing", "north"}, {"half", "top"}}));
}

TEST_F(LaunchersTest, CommittedNamesLeadTheRecentListEvenWhenTheWriteIsRefused) {
  stored.recent = {"minecraft:dirt", "minecraft:glass"};
  // Blocks the write but not the storing of schemes, the two paths this test tells apart.
  can_edit = false;  // the game runs
  start();
  open(kLaunchShed);
  auto replace = view->replace_dialog();
  auto fake = replaces.back().lock();
  EXPECT_EQ(fake->setup.schemes.recent, stored.recent);

  // What the dialog's commit does: record the names, store them, then submit.
  ReplaceSchemes schemes = fake->setup.schemes;
  // The used names go to the front and a repeat is not listed twice: dirt, glass with glass,
  // oak_planks used becomes glass, oak_planks, dirt.
  schemes.used({"minecraft:glass", "minecraft:oak_planks"});
  fake->setup.save_schemes(schemes);
  auto submission = std::make_shared<Submission>();
  fake->setup.submit(
      submission, std::nullopt,
      [](const Bytes& bytes) -> std::expected<Edited, std::string> {
        return Edited{bytes, 1};
      },
      [](std::uint64_t) {
        return Described{"replace", "", ""};
      });
  settle();
  ASSERT_TRUE(submission->error);
  EXPECT_EQ(submission->error->message, i18n::text("studio-write-blocked"));
  EXPECT_EQ(seen("Write"), 0U);
  const std::vector<std::string> recent = {"minecraft:glass", "minecraft:oak_planks", "minecraft:dirt"};
  EXPECT_EQ(view->schemes().recent, recent);
  EXPECT_EQ(seen("SaveSchemes"), 1U);
  EXPECT_EQ(fake->schemes->recent, recent);  // the stored answer reaches the open dialog
}

// --- Metadata --------------------------------------------------------------------------------

TEST_F(LaunchersTest, MetadataOpensWithTheFilesCurrentTexts) {
  start();
  view->open_metadata();  // nothing read yet
  EXPECT_TRUE(metadata.empty());
  open(kLaunchTower);
  view->open_metadata();
  auto setup = metadata.back().lock();
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->opened.file, kLaunchTower);
  EXPECT_EQ(setup->name, "Tower");
  EXPECT_EQ(setup->author, "Ann");
  EXPECT_EQ(setup->description, "two\nlines ");
  EXPECT_TRUE(setup->submission && setup->submission->finished() && !setup->submission->error);
  EXPECT_TRUE(std::holds_alternative<DialogSlot::Metadata>(view->dialog().slot));

  // Another file is opened while the first form is still alive, and the new form must show that
  // file's texts.
  open(kLaunchBare);
  view->open_metadata();
  EXPECT_EQ(metadata.back().lock()->name, "");
}

// --- PNG -------------------------------------------------------------------------------------

TEST(PngSave, SuggestsTheFilesNameAndStartsInTheUsersFolder) {
  // Only a `.litematic` ending is cut, in upper or lower case; another ending stays, so
  // `castle.schem` becomes `castle.schem.png`. A file named just by the ending leaves `.png`.
  for (const auto& [file, name] : std::vector<std::pair<std::string, std::string>>{
           {"builds/Tower.LITEMATIC", "Tower.png"},
           {"/g/schematics/shed.litematic", "shed.png"},
           {"castle.schem", "castle.schem.png"},
           {"a/.litematic", ".png"},
       }) {
    EXPECT_EQ(png_export::suggested_name(file), name);
  }
  using Env = std::map<std::string, std::string>;
  const auto folder = [](const Env& env) {
    // The environment is passed in as a lookup, so the test needs no change to the process's own
    // variables.
    return png_save::start_folder([env](const char* name) -> std::optional<std::string> {
      auto found = env.find(name);
      return found == env.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
  };
  // HOME wins when both are set.
  EXPECT_EQ(folder({{"HOME", "/home/ann"}, {"USERPROFILE", "C:/Users/ann"}}), "/home/ann");
  EXPECT_EQ(folder({{"USERPROFILE", "C:/Users/ann"}}), "C:/Users/ann");
  EXPECT_EQ(folder({{"HOME", ""}}), std::filesystem::temp_directory_path());

  // A write that cannot land leaves what stood there and no half-written file beside it.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path taken = dir.path().toStdString() + "/Tower.png";
  // A folder with something in it stands at the target's name, which a rename cannot replace with
  // a file.
  std::filesystem::create_directories(taken / "inside");
  EXPECT_FALSE(png_save::write_file(taken, Bytes{1, 2}));
  EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));
  // The one entry left is the folder itself, so no temporary file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()), {}), 1);
}

// The save panel may start in a shared folder such as /tmp: a link left at the part file's
// name is replaced, never written through.
TEST(PngSave, ALinkAtThePartFilesNameIsNotWrittenThrough) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path other = dir.path().toStdString() + "/notes.txt";
  std::ofstream(other) << "keep me";
  const std::filesystem::path shot = dir.path().toStdString() + "/Shed.png";
  // The link points at `notes.txt`; opening this name for writing would follow it and overwrite
  // that file.
  std::filesystem::create_symlink(other, dir.path().toStdString() + "/.Shed.png.part");
  ASSERT_TRUE(png_save::write_file(shot, Bytes{'P', 'N', 'G'}));
  std::ifstream kept(other, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
  std::ifstream written(shot, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "PNG");
  // The picture must be a plain file; renaming the link into place would leave a link here.
  EXPECT_FALSE(std::filesystem::is_symlink(shot));
}

// The save panel's folder is shared (/tmp, Downloads): a file or a link at the name a save once
// used stands for another save to the same picture under way, or a planted link. Neither is
// truncated, written through or removed, and a failed save leaves nothing new beside the picture.
TEST(PngSave, ASaveTouchesNothingBesideThePicture) {
  // Four runs: a file or a link at the old part name, each with a save that finishes and one that
  // fails.
  for (const bool link : {false, true}) {
    for (const bool folder_in_the_way : {false, true}) {
      SCOPED_TRACE(std::string(link ? "link" : "file") + (folder_in_the_way ? ", failed" : ", finished"));
      QTemporaryDir dir;
      ASSERT_TRUE(dir.isValid());
      const std::filesystem::path root = dir.path().toStdString();
      const auto out = root / "out";
      tervane_testkit::write_file(root / "notes.txt", "keep me");
      if (link) {
        std::filesystem::create_directories(out);
        std::filesystem::create_symlink(root / "notes.txt", out / ".Shed.png.part");
      } else {
        tervane_testkit::write_file(out / ".Shed.png.part", "another save under way");
      }
      if (folder_in_the_way) tervane_testkit::write_file(out / "Shed.png" / "kept", "the player's file");
      // Taken after the setup and before the save, so a difference comes from the save alone.
      const auto before = tervane_testkit::disk_snapshot(out);
      EXPECT_EQ(png_save::write_file(out / "Shed.png", Bytes{'P', 'N', 'G'}).has_value(), !folder_in_the_way);
      auto after = tervane_testkit::disk_snapshot(out);
      if (!folder_in_the_way) {
        EXPECT_EQ(after["Shed.png"].bytes, "PNG");
        // The picture is the one change allowed; with it taken out, the rest must match the first
        // snapshot.
        after.erase("Shed.png");
      }
      EXPECT_EQ(after, before);
      EXPECT_EQ(tervane_testkit::file_contents(root / "notes.txt"), "keep me");
    }
  }
}

// A picture saved over an earlier one must not leave it empty after a power cut: the bytes go to
// disk before the name, and the folder after it.
TEST(PngSave, APictureIsOnDiskBeforeItReplacesTheEarlierOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path folder = dir.path().toStdString();
  std::ofstream(folder / "Shed.png") << "the earlier picture";
  tervane_io::FlushLog log;
  ASSERT_TRUE(png_save::write_file(folder / "Shed.png", Bytes{'P', 'N', 'G'}));
  ASSERT_FALSE(log.steps().empty());
  // The temporary's name is the save's own, beside the picture.
  const auto temporary = log.steps().front().path;
  EXPECT_EQ(temporary.parent_path(), folder);
  EXPECT_TRUE(temporary.filename().string().starts_with(".Shed.png.tervane.")) << temporary;
  // The folder is flushed last because a rename changes the folder's entries, not the file;
  // without that flush the new name could be lost.
  EXPECT_EQ(log.steps(), (std::vector<tervane_io::FlushStep>{{tervane_io::FlushStep::Data, temporary},
                                                             {tervane_io::FlushStep::Rename, folder / "Shed.png"},
                                                             {tervane_io::FlushStep::Folder, folder}}));
}

TEST_F(LaunchersTest, AnExportIsSavedWhereTheUserChoseAndACancelSaysNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The start folder is looked up here, so the panel opens in the test's own folder.
  environment["USERPROFILE"] = dir.path().toStdString();
  start();
  view->open_export();  // no file open
  EXPECT_TRUE(exports.empty());
  open(kLaunchTower);
  view->open_export();
  auto setup = exports.back().lock();
  ASSERT_TRUE(setup);
  EXPECT_EQ(setup->file, kLaunchTower);
  ASSERT_EQ(setup->viewer(), view->viewer());

  setup->save(png_export::suggested_name(setup->file), Bytes{1, 2, 3});
  // Only asks for the close; `prepare()` carries it out, so `closed` is counted after it.
  EXPECT_TRUE(view->close_dialog());
  view->prepare();
  EXPECT_EQ(closed, 1);  // closed before the panel answers
  ASSERT_EQ(panels.saves.size(), 1U);
  EXPECT_EQ(panels.saves[0].first, dir.path().toStdString());
  EXPECT_EQ(panels.saves[0].second, "Tower.png");
  // No path stands for a cancelled panel, which is neither success nor failure and shows no toast.
  panels.save_done(std::nullopt);
  settle();
  EXPECT_TRUE(view->toasts().empty());

  const std::filesystem::path target = dir.path().toStdString() + "/Tower.png";
  // Longer than the three new bytes, so leftover text would show if the file were overwritten in
  // place without being cut.
  std::ofstream(target) << "an older and longer picture";
  view->save_png("Tower.png", Bytes{'P', 'N', 'G'});
  panels.save_done(target);
  // The save reports through a later event, so the loop must be pumped until the toast appears.
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return !view->toasts().empty(); }));
  EXPECT_EQ(view->toasts()[0].message, "Saved to " + target.string());
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PNG");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()), {}), 1);

  view->save_png("Tower.png", Bytes{1});
  // The parent folder does not exist, so no file can be created there.
  panels.save_done(dir.path().toStdString() + "/missing/Tower.png");
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return view->toasts().size() == 2; }));
  EXPECT_EQ(view->toasts()[1].message, "Couldn't save the PNG");
  EXPECT_TRUE(view->toasts()[1].technical_details);
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
// NOLINTEND(bugprone-unchecked-optional-access)
