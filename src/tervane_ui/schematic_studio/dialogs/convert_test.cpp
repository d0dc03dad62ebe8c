/*
 * Drives the convert dialog the way the studio and a user would and checks its report texts, copy
 * names, state changes and final write. Plain functions are tested under one fixture; the dialog
 * is tested under another, whose callbacks record what the dialog asks for while the tests supply
 * the answers by hand. A dialog test delivers the version list, chooses a version, answers the
 * catalogue wait if the target is older, then lets the background check finish before reading the
 * plan. The labels and the commit key are read from the frame that shows the dialog, so a test
 * that opens a second dialog reads the newer one from then on.
 */
#include "tervane_ui/schematic_studio/dialogs/convert.hpp"

#include <QLabel>
#include <QRegularExpression>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "kelvara/universal_schematic.hpp"
#include "tervane_schematic/document.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/schematic_studio/dialogs/dialog_test_support.hpp"

namespace tervane_ui::schematic_studio::dialogs::convert {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

using tervane_schematic::convert::Severity;

// Two names share 3465 on purpose: the first of them names the current format, and choosing the
// other gives a conversion within one data version. Against a 3465 schematic, 1.21 is an upgrade
// and 1.19.4 a downgrade.
const VersionList kVersions = {{"1.21", 3953}, {"1.20.1", 3465}, {"1.20.1-rc", 3465}, {"1.19.4", 3337}};

// Lays the blocks in one row along x, so {"stone", "made_up"} land at (0, 0, 0) and (1, 0, 0). The
// data version is stamped on the metadata without touching the blocks, which lets a schematic hold
// names its version does not have.
Bytes castle_at(std::int32_t data_version, const std::vector<std::string>& blocks) {
  kelvara::universal_schematic::UniversalSchematic schematic("Castle");
  schematic.metadata.data_version = data_version;
  int x = 0;
  for (const auto& block : blocks) schematic.default_region.set_block(x++, 0, 0, kelvara::block_state::BlockState(block));
  return tervane_schematic::document::to_litematic_bytes(schematic).value();
}

// The names differ by their number, so each block is a loss of its own: 150 blocks make 150 rows
// to report, not one row with a count of 150.
std::vector<std::string> made_up_blocks(int count) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back("minecraft:made_up_" + std::to_string(i));
  return out;
}

// A target catalogue that lacks nearly everything, so other blocks count as missing. The oak
// planks are there to give cherry planks something to be replaced with. The second half of the
// pair stays null.
CatalogPair stone_catalogue() {
  auto target = std::make_shared<tervane_block_assets::BlockCatalog>();
  target->add_variant("minecraft:stone", "");
  target->add_variant("minecraft:oak_planks", "");
  return {std::move(target), nullptr};
}

// Fixes the language to English, since the tests compare whole sentences.
class ConvertReport : public ::testing::Test {
 protected:
  ConvertReport() { i18n::apply_language(i18n::Language::English, {}); }
  // The language outlives the fixture, so a later test in the same process starts from Simplified
  // Chinese instead of this one's English.
  ~ConvertReport() override { i18n::apply_language(i18n::Language::SimplifiedChinese, {}); }
  // Member initializers run before the constructor's body, so the application exists by the time
  // the language is applied. The comma expression is there to make that call from an initializer.
  bool app_ = (testing::test_app(), true);
};

TEST_F(ConvertReport, GroupsByKindBeforeSeverityAndExplainsEachKind) {
  Conversion conversion;
  // The first two losses have the same severity but must part by kind. The kind "something_new"
  // stands for one the dialog has no special case for: it must still fall into a group by its
  // severity and get a sentence.
  conversion.losses = {{"minecraft:a", "", "missing_block", 3, 3337, Severity::Lost},
                       {"Items[0]", "damage gone", "item_flattening_damage", 1, 1451, Severity::Lost},
                       {"minecraft:b", "", "unknown_property", 2, 3337, Severity::Approximated},
                       {"x", "", "something_new", 1, 3337, Severity::Approximated}};
  const auto grouped = groups(conversion);
  EXPECT_EQ(grouped[0], (std::vector<std::size_t>{1}));
  EXPECT_EQ(grouped[1], (std::vector<std::size_t>{2, 3}));
  EXPECT_EQ(grouped[2], (std::vector<std::size_t>{0}));  // a missing block is kept, though graded lost
  EXPECT_EQ(detail(conversion.losses[0], "1.19.4"),
            "1.19.4 does not have this block. 3 blocks are written as they are and become air in that version.");
  // Lowered from 2 to 1 to reach the singular wording, "1 block is written as it is".
  conversion.losses[2].count = 1;
  EXPECT_EQ(detail(conversion.losses[2], "1.19.4"),
            "1.19.4 does not know this property or value. 1 block is written as it is and uses the block's "
            "default in that version.");
  EXPECT_EQ(detail(conversion.losses[1], "1.12"), "The durability or the old number of this item cannot be restored.");
  EXPECT_EQ(detail(conversion.losses[3], "1.12"), "1.12 can write only an approximate value for this.");
}

TEST_F(ConvertReport, AVersionNameNeverLeavesTheFolderOfTheCopy) {
  EXPECT_EQ(file_safe("1.19.4"), "1.19.4");
  // The leading dot and the slash each become "_", while the second dot stays, as it is neither
  // first nor a separator.
  EXPECT_EQ(file_safe("../x"), "_._x");
  EXPECT_EQ(file_safe("a\\b\n"), "a_b_");
  EXPECT_EQ(file_safe(".hidden"), "_hidden");
}

// No callback here answers the dialog: each notes its call in a field below, and the test decides
// when and with what to reply. That makes stale and repeated answers easy to stage.
class ConvertDialogTest : public dialog_testing::StudioDialogFixture {
 protected:
  void SetUp() override {
    StudioDialogFixture::SetUp();
    listing = {kCastle};
    contents = {{kCastle, castle_at(3465, {"minecraft:stone"})}};
  }

  // The returned pointer is borrowed from the frame and must not be used once the dialog has
  // closed. `current` is taken as given, not read from the bytes, so callers pass the data version
  // the schematic was built with.
  ConvertDialog* open_on(Opened opened, std::int32_t current, std::set<std::string> existing = {},
                         std::optional<std::string> target = std::nullopt) {
    ConvertSetup setup;
    setup.opened = std::move(opened);
    setup.source_data_version = current;
    setup.existing = std::move(existing);
    setup.target = std::move(target);
    setup.want_catalogs = [this](const std::string& version, std::int32_t data_version) {
      asked.emplace_back(version, data_version);
    };
    setup.want_versions = [this] { ++reloads; };
    // Without a started view there is nothing to submit to, so a test that commits must call
    // start() first. The opened file is copied into the function here, before the setup is moved
    // into the dialog.
    setup.submit = view ? submit_on(setup.opened) : SubmitFn{};
    setup.replace_kept = [this](std::vector<std::string> names, std::map<std::string, std::string> suggestions) {
      kept = std::move(names);
      suggested = std::move(suggestions);
    };
    port = show(window.get(), std::move(setup));
    // The port shows just the studio's side of the dialog; the cast reaches the user's side, such
    // as choose() and planned().
    return dynamic_cast<ConvertDialog*>(frame()->dialog());
  }
  // A dialog on bytes alone, without a studio behind it.
  ConvertDialog* open_bytes(const std::string& path, Bytes bytes, std::int32_t current,
                            std::set<std::string> existing = {}) {
    return open_on(Opened{path, FileInfo{}, std::make_shared<const Bytes>(std::move(bytes))}, current,
                   std::move(existing));
  }
  // Waiting for the pool finishes the worker's part, and processing events then lets the result
  // reach the dialog on this thread; without the second step the plan could still say Checking. A
  // failed ASSERT here leaves this helper, not the test, so callers check the pointer from
  // until_ready as well.
  static void settle_checks() {
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
    QCoreApplication::processEvents();
  }
  // Null when the plan is in any other state, a failure included. The pointer leads into the
  // dialog's own plan, so fetch it again after each choice that starts a new check.
  static const Ready* until_ready(const ConvertDialog& dialog) {
    settle_checks();
    return std::get_if<Ready>(&dialog.planned());
  }
  // The match is not anchored by itself, so patterns carry ^ and $ to keep a longer object name
  // from counting. A count also lets a test demand that a label is absent.
  int labels_named(const QString& pattern) const {
    int n = 0;
    for (auto* label : frame()->findChildren<QLabel*>()) n += QRegularExpression(pattern).match(label->objectName()).hasMatch() ? 1 : 0;
    return n;
  }

  const std::string kCastle = "/g/schematics/castle.litematic";
  // Weak, so a test can tell from its expiry that the dialog is really gone.
  std::weak_ptr<ConvertPort> port;
  std::vector<std::pair<std::string, std::int32_t>> asked;
  int reloads = 0;
  std::vector<std::string> kept;
  std::map<std::string, std::string> suggested;
};

TEST_F(ConvertDialogTest, TheVersionListTagsTheCurrentVersionAndChoosesTheTargetOnlyOnce) {
  ConvertDialog* dialog = open_on(Opened{"castle.litematic", {}, std::make_shared<const Bytes>(castle_at(3465, {"minecraft:stone"}))},
                                  3465, {}, std::string("1.21"));
  // A list still loading, or one that failed, must not use up the preset target: the plan stays
  // Idle until real versions arrive.
  dialog->set_versions(Loaded<VersionList>{Loaded<VersionList>::Loading{}});
  EXPECT_TRUE(std::holds_alternative<features::new_game::PickerLoading>(dialog->picker().choices));
  EXPECT_TRUE(std::holds_alternative<Idle>(dialog->planned()));
  // The raw error is replaced by a fixed sentence in the picker.
  dialog->set_versions(Loaded<VersionList>{Loaded<VersionList>::Failed{"install failed: nope"}});
  EXPECT_EQ(std::get<features::new_game::PickerFailed>(dialog->picker().choices).message,
            "Couldn't read the version list");
  dialog->retry_versions();
  EXPECT_EQ(reloads, 1);

  dialog->set_versions(Loaded<VersionList>{kVersions});
  const auto* list = dialog->picker().list();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 4U);
  EXPECT_FALSE((*list)[0].tag);
  EXPECT_EQ((*list)[1].tag, "Current");
  EXPECT_EQ((*list)[2].tag, "Current");
  EXPECT_TRUE((*list)[3].shown_by_default);
  EXPECT_EQ(dialog->current_name(), "1.20.1");  // the first of the names that share it
  EXPECT_EQ(dialog->picker().selection, "1.21");
  // No choose() was called: the one generation comes from the preset target, chosen by the dialog
  // when the list arrived.
  EXPECT_EQ(dialog->generation(), 1U);
  const Ready* ready = until_ready(*dialog);
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->conversion.direction, Direction::Forward);

  dialog->set_versions(Loaded<VersionList>{kVersions});  // a later delivery chooses nothing again
  EXPECT_EQ(dialog->generation(), 1U);
}

TEST_F(ConvertDialogTest, EachDirectionSaysWhatItLosesAndWhetherItCanBeCommitted) {
  ConvertDialog* dialog = open_bytes("castle.litematic", castle_at(3465, {"minecraft:stone", "minecraft:made_up"}), 3465);
  dialog->set_versions(Loaded<VersionList>{kVersions});
  EXPECT_EQ(labels_named("^studio-convert-choose$"), 1);
  EXPECT_FALSE(frame()->commit_key()->spec().interactive());

  // Same data version as the source, 3465. The check still ends in Ready, yet ready() is false
  // because there is nothing to convert.
  dialog->choose("1.20.1-rc");
  EXPECT_EQ(labels_named("^studio-convert-checking$"), 1);
  ASSERT_NE(until_ready(*dialog), nullptr);
  EXPECT_EQ(labels_named("^studio-convert-same$"), 1);
  EXPECT_FALSE(dialog->ready());
  EXPECT_EQ(frame()->commit_key()->spec().label_text, "Convert");

  // An upgrade from 3465 to 3953 starts its check at once, with no catalogue answer to wait for.
  dialog->choose("1.21");
  ASSERT_NE(until_ready(*dialog), nullptr);
  EXPECT_EQ(labels_named("^studio-convert-forward$"), 1);
  EXPECT_TRUE(frame()->commit_key()->spec().interactive());

  dialog->choose("1.19.4");
  EXPECT_EQ(dialog->waiting_for(), "1.19.4");
  QCoreApplication::processEvents();
  // The number asked with is the schematic's own 3465, not the 3337 of the chosen version.
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::int32_t>>{{"1.19.4", 3465}}));
  dialog->convert("1.21", 3953, stone_catalogue(), std::nullopt);  // not the awaited name
  EXPECT_EQ(dialog->waiting_for(), "1.19.4");
  dialog->convert("1.19.4", 3337, stone_catalogue(), std::nullopt);
  // The catalogue holds stone but not the made-up block, which leaves exactly one loss and the
  // singular "1 thing" below.
  const Ready* ready = until_ready(*dialog);
  ASSERT_NE(ready, nullptr);
  ASSERT_EQ(ready->conversion.losses.size(), 1U);
  EXPECT_EQ(ready->conversion.losses[0].kind, "missing_block");
  EXPECT_EQ(frame()->commit_key()->spec().label_text, "Convert anyway");
  EXPECT_EQ(frame()->findChild<QLabel*>("studio-convert-lossy")->text(),
            "Converting to 1.19.4 changes 1 thing. Nothing is written until you confirm:");
  dialog->convert("1.19.4", 3337, stone_catalogue(), std::nullopt);  // a second answer changes nothing
  EXPECT_NE(std::get_if<Ready>(&dialog->planned()), nullptr);

  // Without catalogues the release's block list names the made-up block, and the note says why
  // the catalogue did not.
  dialog->choose("1.19.4");
  // Choosing 1.19.4 again began a new wait, so this answer counts although an earlier one for the
  // same name was already used.
  dialog->convert("1.19.4", 3337, std::nullopt, std::string("block asset index unreachable"));
  ready = until_ready(*dialog);
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->unchecked, "block asset index unreachable");
  ASSERT_EQ(ready->conversion.losses.size(), 1U);
  EXPECT_EQ(ready->conversion.losses[0].location, "minecraft:made_up");
  EXPECT_EQ(labels_named("^studio-convert-lossy$"), 1);
  EXPECT_EQ(labels_named("^studio-convert-unchecked$"), 1);
  EXPECT_EQ(frame()->commit_key()->spec().label_text, "Convert anyway");

  // An upgrade across the flattening lists the legacy states its tables do not hold.
  ConvertDialog* legacy = open_bytes("old.litematic", castle_at(1343, {"minecraft:stone", "minecraft:made_up"}), 1343);
  legacy->set_versions(Loaded<VersionList>{kVersions});
  legacy->choose("1.19.4");
  legacy->convert("1.19.4", 3337, std::nullopt, std::string("block asset index unreachable"));
  ready = until_ready(*legacy);
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->conversion.direction, Direction::Forward);
  // The direction is Forward, but with losses to list the loss report takes the place of the plain
  // upgrade note.
  EXPECT_EQ(labels_named("^studio-convert-forward$"), 0);
  EXPECT_EQ(labels_named("^studio-convert-lossy$"), 1);
}

TEST_F(ConvertDialogTest, ALongReportListsAHundredRowsAGroupAndHandsOverEveryKeptBlock) {
  // With the cherry planks added these make 151 and 101 losses, so the rows stop at 100 and the
  // note reads "51 more not listed" and "1 more not listed".
  for (int count : {150, 100}) {
    SCOPED_TRACE(count);
    auto blocks = made_up_blocks(count);
    blocks.emplace_back("minecraft:cherry_planks");
    ConvertDialog* dialog = open_bytes("castle.litematic", castle_at(3465, blocks), 3465);
    dialog->set_versions(Loaded<VersionList>{kVersions});
    dialog->choose("1.19.4");
    dialog->convert("1.19.4", 3337, stone_catalogue(), std::nullopt);
    const Ready* ready = until_ready(*dialog);
    ASSERT_NE(ready, nullptr);
    const auto n = static_cast<std::size_t>(count) + 1;
    ASSERT_EQ(ready->conversion.losses.size(), n);
    EXPECT_EQ(ready->suggestions.at("minecraft:cherry_planks"), "minecraft:oak_planks");
    EXPECT_EQ(labels_named("^studio-loss-kept-\\d+-why$"), 100);
    auto* more = frame()->findChild<QLabel*>("studio-convert-more-kept");
    if (n > 100) {
      ASSERT_NE(more, nullptr);
      EXPECT_EQ(more->text(), QString::number(static_cast<int>(n) - 100) + " more not listed");
    } else {
      EXPECT_EQ(more, nullptr);
    }
    EXPECT_EQ(frame()->findChild<QWidget*>("studio-convert-group-lost"), nullptr);
    frame()->findChild<key::KeyButton*>("studio-convert-replace-kept")->spec().click();
    // The button hands over all the missing blocks, including those beyond the 100 rows shown.
    EXPECT_EQ(kept.size(), n);
    EXPECT_EQ(suggested, ready->suggestions);
  }
}

TEST_F(ConvertDialogTest, OnlyTheLatestChoiceIsShown) {
  ConvertDialog* dialog = open_bytes("castle.litematic", castle_at(3465, {"minecraft:stone"}), 3465);
  dialog->set_versions(Loaded<VersionList>{kVersions});
  dialog->choose("1.21");
  // Raises the generation while the first check may still be running. Waiting for the whole pool
  // lets both finish, so the result for 1.21 has its chance to arrive and must be dropped.
  dialog->choose("1.20.1");
  const Ready* ready = until_ready(*dialog);
  ASSERT_NE(ready, nullptr);
  EXPECT_EQ(ready->version, "1.20.1");
  EXPECT_EQ(dialog->picker().selection, "1.20.1");
  // A name not in the list must leave the plan alone; `ready` still points into it and is read
  // again below.
  dialog->choose("no such version");
  EXPECT_EQ(ready->version, "1.20.1");
}

TEST_F(ConvertDialogTest, AnUnlistedDataVersionIsNamedByItsNumber) {
  // 3000 matches no entry of the list, so there is no name to show and no choice to tag as
  // current.
  ConvertDialog* dialog = open_bytes("castle.litematic", castle_at(3000, {"minecraft:stone"}), 3000);
  dialog->set_versions(Loaded<VersionList>{kVersions});
  for (const auto& choice : *dialog->picker().list()) EXPECT_FALSE(choice.tag) << choice.version;
  EXPECT_EQ(dialog->current_name(), "Data version 3000");
  EXPECT_EQ(frame()->findChild<QLabel*>("studio-convert-from")->text(), "Current format: Data version 3000");
}

TEST_F(ConvertDialogTest, ACopyIsNamedAfterTheVersionBesideTheOriginal) {
  struct Case {
    std::string path;
    std::set<std::string> existing;
    std::string version;
    std::string copy;
  };
  // Numbering starts at 2 and takes the first free name. The fourth case shows that a same-named
  // file in another folder does not count as taken, and that the extension is recognised in
  // capitals and written in lower case. A path without an extension gains one.
  const std::vector<Case> cases = {
      {"castle.litematic", {}, "1.21", "castle (1.21).litematic"},
      {"castle.litematic", {"castle (1.21).litematic"}, "1.21", "castle (1.21) 2.litematic"},
      {"castle.litematic", {"castle (1.21).litematic", "castle (1.21) 2.litematic"}, "1.21",
       "castle (1.21) 3.litematic"},
      {"builds/Castle.LITEMATIC", {"castle (1.21).litematic"}, "1.21", "builds/Castle (1.21).litematic"},
      {"castle", {}, "1.21", "castle (1.21).litematic"},
      {"builds/castle.litematic", {}, "../x", "builds/castle (_._x).litematic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.version);
    ConvertDialog* dialog = open_bytes(c.path, castle_at(3465, {"minecraft:stone"}), 3465, c.existing);
    // The target is given 3953 whatever its name, so each case is an upgrade and needs no
    // catalogues.
    dialog->set_versions(Loaded<VersionList>{VersionList{{c.version, 3953}, {"1.20.1", 3465}}});
    dialog->choose(c.version);
    ASSERT_NE(until_ready(*dialog), nullptr);
    EXPECT_EQ(dialog->destination(), c.copy);
    // Overwriting means there is no copy to name, so both the destination and the "save as" line
    // go away.
    dialog->toggle_overwrite();
    EXPECT_EQ(dialog->destination(), std::nullopt);
    EXPECT_EQ(labels_named("^studio-convert-save-as$"), 0);
  }
}

TEST_F(ConvertDialogTest, ACopyIsWrittenThroughTheStudioAndOpened) {
  // The view must exist before the dialog is opened, or the commit would have no studio behind it.
  start();
  open(kCastle);
  ConvertDialog* dialog = open_on(*view->open(), 3465, {kCastle});
  dialog->set_versions(Loaded<VersionList>{kVersions});
  dialog->choose("1.21");
  ASSERT_NE(until_ready(*dialog), nullptr);
  const std::string copy = "/g/schematics/castle (1.21).litematic";
  ASSERT_EQ(dialog->destination(), copy);
  EXPECT_EQ(frame()->findChild<QLabel*>("studio-convert-save-as")->text(),
            "Save as \"castle (1.21).litematic\" and keep the original");
  frame()->try_commit();
  until_written_or_failed(*dialog->submission());
  const auto* write = held<command::Write>();
  ASSERT_NE(write, nullptr);
  EXPECT_EQ(write->file, copy);
  EXPECT_FALSE(write->expected);  // a new file
  EXPECT_EQ(write->operation, "convert");
  EXPECT_EQ(write->summary, "1.20.1 → 1.21 · 0 losses");
  // The commit writes what the check produced instead of converting a second time.
  EXPECT_EQ(*write->bytes, *std::get<Ready>(dialog->planned()).bytes);

  // The scripted back end does not store the write itself, so the new file is put in place before
  // the answer that makes the studio open it.
  contents[copy] = *write->bytes;
  listing.push_back(copy);
  answer<command::Write>(event::Applied{ops_testing::log_entry(1, "convert", copy, std::nullopt), copy});
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"Saved \"castle (1.21).litematic\" (1.21)"});
  ASSERT_TRUE(view->open());
  EXPECT_EQ(view->open()->file, copy);
  // The dialog closes at the studio's next paint, not on the answer itself. This also runs the
  // deferred deletes, so `dialog` must not be used from here on.
  paint_studio();
  EXPECT_EQ(root->dialog(), nullptr);
  EXPECT_TRUE(port.expired());
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::schematic_studio::dialogs::convert
