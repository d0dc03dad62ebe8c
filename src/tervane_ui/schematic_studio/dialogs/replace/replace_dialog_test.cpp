/*
 * Drives the replace dialog inside a real form frame, through its own methods as well as through
 * the keys, fields and menus of its view and footer. The fixture builds a setup whose save and
 * submit steps only record what they get, so a test can read the stored schemes and run the edit
 * and describe steps itself. Parsing and counting happen on a worker pool, so each result is read
 * after settle(), which pumps events until neither is under way. Most numbers rest on the castle
 * schematic: 22 stairs, of which 6 are in the region "keep" and 16 in "yard", along with wheat,
 * note blocks and stone.
 */
#include "tervane_ui/schematic_studio/dialogs/replace/replace_dialog.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/popover.hpp"
#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/schematic_studio/dialogs/replace/render.hpp"
#include "tervane_ui/schematic_studio/dialogs/replace/replace_test_support.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio::dialogs::replace {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

using fixture::stair;
using fixture::stairs;
using Pair = tervane_core::worlds::schematic_ops::schemes::PropertyPair;

// What a dialog handed the studio.
struct Handed {
  // Each save appends a whole record, so the last entry is what the studio would have stored most
  // recently.
  std::vector<ReplaceSchemes> saved;
  int submits = 0;
  EditStep edit;
  DescribeStep describe;
};

// Opens dialogs against recording callbacks. A test may open several in turn; dialog_, frame_ and
// view_ then point at the latest one.
class ReplaceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expectations compare English texts, so the language is set before any dialog words its
    // labels.
    i18n::apply_language(i18n::Language::English, {});
    worker_.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
    window_.resize(1000, 900);
    root_ = new kit::OverlayRoot(&window_);
  }
  void TearDown() override {
    delete root_;
    // Leaves Simplified Chinese as the language for whatever test runs next in the process.
    i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  }

  ReplaceSetup setup(const kelvara::universal_schematic::UniversalSchematic& schematic,
                     std::string path = "schematics/castle.litematic") {
    auto made = fixture::setup_for(schematic, std::move(path));
    // The callbacks share ownership of the record, so it stays valid for as long as a dialog holds
    // them.
    made.save_schemes = [handed = handed_](ReplaceSchemes schemes) { handed->saved.push_back(std::move(schemes)); };
    made.submit = [handed = handed_](const std::shared_ptr<Submission>& submission,
                                     const std::optional<std::string>& /*save_as*/, EditStep edit,
                                     DescribeStep describe) {
      ++handed->submits;
      handed->edit = std::move(edit);
      handed->describe = std::move(describe);
      // Marks the commit as running and leaves it there: the dialog stays busy until a test calls
      // finish() on the submission.
      submission->start();
    };
    return made;
  }

  // Opens the dialog in the window's form frame and waits for the file to be read.
  ReplaceDialog& open(ReplaceSetup made) {
    auto dialog = std::make_unique<ReplaceDialog>(std::move(made), worker_);
    // Taken before the move, because the frame owns the dialog from the next line on.
    dialog_ = dialog.get();
    frame_ = form::show(std::move(dialog), "Replace", &window_);
    // Found by name: the view declares no meta-object of its own.
    view_ = static_cast<ReplaceView*>(frame_->findChild<QWidget*>(QStringLiteral("studio-replace-view")));
    settle();
    return *dialog_;
  }
  ReplaceDialog& open_castle() { return open(setup(fixture::castle())); }

  void settle() {
    // Waiting counts as settled too, so a row without a target does not hang the test. A timeout
    // ends only this helper, not the test that called it.
    ASSERT_TRUE(testing::pump_until([&] {
      return !dialog_->document().loading() && !std::holds_alternative<Counting>(dialog_->preview());
    }));
    // One more round lets updates still in the queue reach the widgets before a test reads them.
    QCoreApplication::processEvents();
  }
  // Looks the id up afresh each time, since a row's index shifts when rows before it are removed.
  std::uint64_t row_id(std::size_t index) const { return dialog_->rows().at(index).id; }
  std::size_t target_index(std::size_t row, const std::string& id) const {
    const auto& targets = dialog_->rows().at(row).targets;
    auto at = std::ranges::find(targets, id, &BlockChoice::id);
    EXPECT_NE(at, targets.end()) << id;
    // An id that is not offered yields the list's size, which choose_target does not take as a
    // choice, so the row keeps its target.
    return static_cast<std::size_t>(at - targets.begin());
  }
  void target(std::size_t row, const std::string& id) {
    dialog_->choose_target(row_id(row), target_index(row, id));
    settle();
  }
  const Counted& counted() const {
    // Static, so that the reference returned after a failed expectation is still valid.
    static const Counted none;
    const auto* c = std::get_if<Counted>(&dialog_->preview());
    EXPECT_NE(c, nullptr);
    return c ? *c : none;
  }
  std::string preview_note() const {
    // isVisibleTo asks whether the note would show if the view did, so the window need not be on
    // screen. A hidden note reads as an empty string.
    return view_->preview_note()->isVisibleTo(view_) ? view_->preview_note()->text().toStdString() : std::string();
  }
  template <class W>
  W* footer_child(const char* name) const {
    return frame_->findChild<W*>(QString::fromLatin1(name));
  }
  std::vector<std::string> sources() const {
    std::vector<std::string> out;
    out.reserve(dialog_->rows().size());
    // A row without a source gives an empty string, which keeps the positions in step with the
    // rows.
    for (const auto& row : dialog_->rows()) out.push_back(row.source_id() ? *row.source_id() : "");
    return out;
  }

  // Must be declared before window_: members are built in this order, and a QWidget needs the
  // application object to exist first.
  bool app_ = (testing::test_app(), true);
  runtime::Worker worker_;
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  form::FormFrame* frame_ = nullptr;
  ReplaceDialog* dialog_ = nullptr;
  ReplaceView* view_ = nullptr;
  std::shared_ptr<Handed> handed_ = std::make_shared<Handed>();
};

TEST_F(ReplaceDialogTest, ScopesFollowTheRegionsSliceAndSelection) {
  // One setup and the scope entries expected from it; chosen is the index that starts out
  // selected.
  struct Case {
    bool two_regions;
    std::optional<ScopeBox> slice;
    std::optional<ScopeBox> selection;
    std::vector<std::string> labels;
    std::size_t chosen;
  };
  // Corners are inclusive, so equal corners enclose one cell and the label reads 1 × 1 × 1. In the
  // last case, 0 to 3, 0 to 1 and 0 to 0 read 4 × 2 × 1.
  const ScopeBox one_cell{{0, 0, 0}, {0, 0, 0}};
  const std::vector<Case> cases = {
      {false, std::nullopt, std::nullopt, {"All regions"}, 0},
      {true, std::nullopt, std::nullopt, {"All regions", "keep", "yard"}, 0},
      {false, ScopeBox{{0, 0, 0}, {7, 0, 1}}, std::nullopt, {"All regions", "Current slice"}, 0},
      {false, std::nullopt, one_cell, {"All regions", "Selection 1 × 1 × 1"}, 1},
      {true, ScopeBox{{0, 1, 0}, {13, 1, 1}}, ScopeBox{{0, 0, 0}, {3, 1, 0}},
       {"All regions", "keep", "yard", "Current slice", "Selection 4 × 2 × 1"}, 4},
  };
  for (const auto& c : cases) {
    auto made = setup(fixture::castle());
    // The castle has two regions; cutting the list to one must make the region entries vanish.
    if (!c.two_regions) made.regions.resize(1);
    made.slice = c.slice;
    made.selection = c.selection;
    auto& dialog = open(std::move(made));
    std::vector<std::string> labels;
    labels.reserve(dialog.scopes().size());
    for (const auto& entry : dialog.scopes()) labels.push_back(entry.label);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(dialog.scope(), c.chosen);
    // With all regions as the single entry there is nothing to choose, so the view has no scope
    // field.
    EXPECT_EQ(view_->scope_field() != nullptr, c.labels.size() > 1);
  }

  // Each scope counts what it holds: all stairs (22), the yard's (16), the first layer's, the
  // selection's.
  auto made = setup(fixture::castle());
  made.slice = ScopeBox{{0, 0, 0}, {13, 0, 1}};
  made.selection = ScopeBox{{0, 0, 0}, {0, 0, 0}};
  auto& dialog = open(std::move(made));
  target(0, "minecraft:stone");
  // No scope was chosen here: the count of 1 shows that the selection applies from the start.
  EXPECT_EQ(counted().total, 1u);  // the selection: one top north stair
  std::vector<std::uint64_t> totals;
  totals.reserve(4);
  // Indexes 0 to 3 are all regions, keep, yard and the slice; the selection at 4 was counted
  // above.
  for (std::size_t scope = 0; scope < 4; ++scope) {
    dialog.choose_scope(scope);
    settle();
    totals.push_back(counted().total);
  }
  // The two regions add up to the whole, 6 + 16 = 22, while the slice cuts across both and holds
  // 14.
  EXPECT_EQ(totals, (std::vector<std::uint64_t>{22, 6, 16, 14}));
  ASSERT_TRUE(dialog.plan());
  // The loop ended on the slice, so the plan must carry a box and not a region name.
  EXPECT_TRUE(std::holds_alternative<tervane_schematic::replace::ScopeBox>(dialog.plan()->scope));
}

TEST_F(ReplaceDialogTest, ASchematicWithoutBlocksHasNoRowsAndNothingToCommit) {
  kelvara::universal_schematic::UniversalSchematic empty("empty");
  // The region has room for blocks but none are placed, so the block counts are empty and the
  // constructor adds no row.
  empty.add_region(kelvara::region::Region::try_new("keep", {0, 0, 0}, {2, 2, 2}).value());
  auto& dialog = open(setup(empty));
  EXPECT_TRUE(dialog.rows().empty());
  // Tries the key and then the method behind it, since both must leave the dialog without rows.
  view_->add_key()->click();
  dialog.add_row_key();
  settle();
  EXPECT_TRUE(dialog.rows().empty());
  EXPECT_EQ(preview_note(), "Choose what each row becomes to count the blocks it replaces");
  EXPECT_FALSE(frame_->commit_key()->spec().interactive());
  EXPECT_EQ(frame_->commit_key()->spec().label_text, "Replace");
}

TEST_F(ReplaceDialogTest, TheFirstRowIsTheMostFrequentBlockWithAnyPropertiesAndChipsOnAny) {
  auto& dialog = open_castle();
  ASSERT_EQ(dialog.rows().size(), 1u);
  const Row& row = dialog.rows()[0];
  EXPECT_EQ(*row.source_id(), stairs);
  EXPECT_TRUE(row.any_properties);
  EXPECT_EQ(row.target_id(), nullptr);
  ASSERT_EQ(row.chips.size(), 2u);
  EXPECT_EQ(row.chips[0].key, "facing");
  // There is no "west" because the castle has no stair facing that way: the chip lists values
  // found, not every value the block could have.
  EXPECT_EQ(row.chips[0].pick.options, (std::vector<std::string>{"Any", "east", "north", "south"}));
  EXPECT_EQ(row.chips[1].key, "half");
  for (const auto& chip : row.chips) EXPECT_EQ(chip.pick.chosen, 0u);
  // Chips are hidden while the switch is on.
  const auto& parts = view_->row_parts().at(0);
  EXPECT_TRUE(parts.any->spec().on);
  EXPECT_FALSE(parts.chip_box->isVisibleTo(view_));
  EXPECT_EQ(parts.target->spec().prompt, "Choose a block");
  // The only row cannot be removed, so its key is hidden.
  EXPECT_TRUE(parts.remove->isHidden());
  EXPECT_EQ(preview_note(), "Choose what each row becomes to count the blocks it replaces");

  // Eight ages give a searchable chip, seven notes do not; stone has no chips; a preset value
  // the schematic lacks stays on Any.
  struct Case {
    std::string block;
    Properties presets;
    std::size_t chips;
    bool searchable;
    std::size_t chosen;
  };
  // Wheat has Any plus eight ages, nine options, which is over the limit of eight; age 3 sits
  // behind Any, 0, 1 and 2, at index 4. Note blocks have Any plus seven notes, exactly eight, and
  // no note 9.
  for (const auto& c : std::vector<Case>{{"minecraft:wheat", {{"age", "3"}}, 1, true, 4},
                                         {"minecraft:note_block", {{"note", "9"}}, 1, false, 0},
                                         {"minecraft:stone", {}, 0, false, 0}}) {
    dialog.preset(c.block, c.presets);
    settle();
    ASSERT_EQ(dialog.rows().size(), 1u);
    const Row& preset = dialog.rows()[0];
    // A preset with values turns the switch off so that they take effect; one without leaves it
    // on.
    EXPECT_EQ(preset.any_properties, c.presets.empty());
    ASSERT_EQ(preset.chips.size(), c.chips) << c.block;
    // Stone has no properties, so there is no first chip to look at.
    if (c.chips == 0) continue;
    EXPECT_EQ(preset.chips[0].pick.searchable(), c.searchable) << c.block;
    EXPECT_EQ(view_->row_parts().at(0).chips.at(0)->spec().searchable, c.searchable);
    EXPECT_EQ(preset.chips[0].pick.chosen, c.chosen) << c.block;
  }
  // A block the schematic lacks changes nothing.
  dialog.preset("minecraft:dirt", {});
  // The last case left stone in the row, and the unknown block must not replace it.
  EXPECT_EQ(*dialog.rows()[0].source_id(), "minecraft:stone");
}

TEST_F(ReplaceDialogTest, ChipsTargetsAndTheCountReachTheRowsAndTheCommitKey) {
  auto& dialog = open_castle();
  target(0, "minecraft:stone");
  // The switch is still on, so all 22 stairs match whatever their state.
  EXPECT_EQ(counted().per_row, (std::vector<std::uint64_t>{22}));
  EXPECT_EQ(frame_->commit_key()->spec().label_text, "Replace 22 blocks");
  EXPECT_TRUE(frame_->commit_key()->spec().interactive());
  EXPECT_EQ(view_->row_parts().at(0).count->text().toStdString(), "This row replaces 22 blocks");
  EXPECT_EQ(preview_note(), "");

  // Narrowed to facing=north and half=top: the three top north stairs.
  dialog.toggle_any(row_id(0));
  // Options are Any, east, north, south for facing and Any, bottom, top for half, so index 2 picks
  // north in the first chip and top in the second.
  dialog.choose_chip(row_id(0), 0, 2);
  dialog.choose_chip(row_id(0), 1, 2);
  settle();
  EXPECT_TRUE(view_->row_parts().at(0).chip_box->isVisibleTo(view_));
  EXPECT_EQ(counted().total, 3u);
  // The east top stair: one, and the one forms.
  dialog.choose_chip(row_id(0), 0, 1);
  settle();
  EXPECT_EQ(frame_->commit_key()->spec().label_text, "Replace 1 block");
  EXPECT_EQ(view_->row_parts().at(0).count->text().toStdString(), "This row replaces 1 block");
  // Nothing matches: no count on the key, the note says so and the commit waits.
  dialog.choose_chip(row_id(0), 1, 1);  // east bottom
  settle();
  EXPECT_EQ(counted().total, 0u);
  // The number is left off the key at zero, and the key is disabled so that an edit without effect
  // cannot be committed.
  EXPECT_EQ(frame_->commit_key()->spec().label_text, "Replace");
  EXPECT_FALSE(frame_->commit_key()->spec().interactive());
  EXPECT_EQ(preview_note(), "No blocks match");
  // Switching "Any properties" back ignores the chips.
  dialog.toggle_any(row_id(0));
  settle();
  EXPECT_EQ(counted().total, 22u);
  ASSERT_TRUE(dialog.scheme_rows());
  // The chips still stand on east and bottom, yet a row with the switch on is stored without
  // properties.
  EXPECT_TRUE(dialog.scheme_rows()->front().properties.empty());
}

TEST_F(ReplaceDialogTest, RowsAreAddedRemovedAndEditedByTheirOwnIdentity) {
  auto& dialog = open_castle();
  // The castle has four kinds of block and the first row already uses stairs, so the fourth click
  // finds none left.
  for (int i = 0; i < 4; ++i) dialog.add_row_key();
  settle();
  // Each new row takes the first block no row uses yet; with all used, the first block again.
  EXPECT_EQ(sources(), (std::vector<std::string>{stairs, "minecraft:stone", "minecraft:wheat", "minecraft:note_block",
                                                 stairs}));
  for (const auto& parts : view_->row_parts()) EXPECT_FALSE(parts.remove->isHidden());

  // Removed from the back, so that index 3 still means the same row after the first removal.
  dialog.remove_row(row_id(4));
  dialog.remove_row(row_id(3));
  // Remove the first of three, then change the source of the former second: that row changes.
  const std::uint64_t second = row_id(1);
  // The second row moves to index 0 here, while its id goes on finding it in the calls below.
  dialog.remove_row(row_id(0));
  dialog.toggle_any(second);
  dialog.choose_source(second, 0);  // stairs
  settle();
  EXPECT_EQ(sources(), (std::vector<std::string>{stairs, "minecraft:wheat"}));
  // New chips all on Any, the switch as it was.
  EXPECT_FALSE(dialog.rows()[0].any_properties);
  EXPECT_EQ(dialog.rows()[0].chips.size(), 2u);
  dialog.remove_row(row_id(1));
  settle();
  ASSERT_EQ(dialog.rows().size(), 1u);
  EXPECT_TRUE(view_->row_parts().at(0).remove->isHidden());
  // The view hides the key for this, so the method is called directly to check its own guard.
  dialog.remove_row(row_id(0));  // the last row stays
  EXPECT_EQ(dialog.rows().size(), 1u);
}

TEST_F(ReplaceDialogTest, TargetsPutRecentFirstAndKeepAChoiceThroughTheCatalogue) {
  auto made = setup(fixture::castle());
  made.schemes.recent = {"minecraft:wheat", "minecraft:dirt"};
  auto& dialog = open(std::move(made));
  // Wheat leads as a recent target. Dirt is recent too, but the castle has none and no catalogue
  // is there yet, so it is skipped; the others follow in order.
  EXPECT_EQ(dialog.targets(), (std::vector<std::string>{"minecraft:wheat", "minecraft:note_block",
                                                        "minecraft:oak_stairs", "minecraft:stone"}));
  EXPECT_EQ(view_->catalog_note()->text().toStdString(), "Reading this version's blocks…");
  target(0, "minecraft:stone");

  // The catalogue leaves out wheat and the oak stairs and brings dirt, so the list changes at both
  // ends.
  auto catalog = std::make_shared<BlockCatalog>();
  catalog->add_variant("minecraft:stone", "");
  catalog->add_variant("minecraft:dirt", "");
  catalog->add_variant("minecraft:spruce_stairs", "facing=north,half=top");
  dialog.set_catalog(CatalogPair{catalog, nullptr});
  settle();
  EXPECT_EQ(dialog.targets(),
            (std::vector<std::string>{"minecraft:dirt", "minecraft:spruce_stairs", "minecraft:stone"}));
  // Stone moved from index 3 to index 2, so only a choice carried over by id can still name it.
  EXPECT_EQ(*dialog.rows()[0].target_id(), "minecraft:stone");
  EXPECT_FALSE(view_->catalog_note()->isVisibleTo(view_));
  EXPECT_EQ(counted().total, 22u);

  dialog.set_catalog(std::unexpected(std::string("no blocks")));
  settle();
  EXPECT_TRUE(view_->catalog_note()->isVisibleTo(view_));
  // Compares the first 40 characters, enough to tell this note from the one shown while reading.
  EXPECT_EQ(view_->catalog_note()->text().toStdString().substr(0, 40), "Couldn't read this version's blocks. You");
  // After a failure the list is made from the schematic's own blocks again, so wheat is back in
  // front.
  EXPECT_EQ(dialog.targets().front(), "minecraft:wheat");
}

TEST_F(ReplaceDialogTest, ACommitWordsItsSummaryAndPutsItsTargetsFirstInTheRecentList) {
  // The upper-case ending checks that the file name loses its extension whatever its case; the
  // messages below say just "castle".
  auto made = setup(fixture::castle(), "/games/a/schematics/castle.LITEMATIC");
  made.schemes.recent = {"minecraft:wheat", "minecraft:note_block"};
  auto& dialog = open(std::move(made));
  // The preset fills the row and turns its chips on, so the commit covers only the three top north
  // stairs.
  dialog.preset(stairs, {{"facing", "north"}, {"half", "top"}});
  target(0, "minecraft:stone");
  frame_->try_commit();
  ASSERT_EQ(handed_->submits, 1);
  // The describe step takes the number of replaced blocks as an argument, so singular and plural
  // can be tried without a second commit.
  auto described = handed_->describe(3);
  EXPECT_EQ(described.operation, "replace");
  EXPECT_EQ(described.summary, "minecraft:oak_stairs[facing=north,half=top] → minecraft:stone · 3");
  EXPECT_EQ(described.message, "Replaced 3 blocks in \"castle\"");
  EXPECT_EQ(handed_->describe(1).message, "Replaced 1 block in \"castle\"");
  // The edit works on the bytes as read.
  auto edited = handed_->edit(*fixture::setup_for(fixture::castle()).opened.bytes);
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->count, 3u);

  ASSERT_EQ(handed_->saved.size(), 1u);
  EXPECT_EQ(handed_->saved[0].recent,
            (std::vector<std::string>{"minecraft:stone", "minecraft:wheat", "minecraft:note_block"}));
  // The new order was only handed out for saving. The dialog keeps its old list, so the targets do
  // not jump about during the commit.
  EXPECT_EQ(dialog.recent(), (std::vector<std::string>{"minecraft:wheat", "minecraft:note_block"}));
  // While it is written, the rows and the scheme keys wait.
  EXPECT_TRUE(view_->add_key()->spec().is_disabled);
  EXPECT_FALSE(view_->row_parts().at(0).target->isEnabled());
}

TEST_F(ReplaceDialogTest, SummariesNameTheSchemeOrTheRowCount) {
  auto& dialog = open_castle();
  // The new row takes stone as its source, the first block not yet used.
  dialog.add_row_key();
  settle();
  target(0, "minecraft:stone");
  target(1, "minecraft:wheat");
  frame_->try_commit();
  ASSERT_EQ(handed_->submits, 1);
  // With several rows and no scheme, the summary gives the number of rows instead of listing them.
  EXPECT_EQ(handed_->describe(33).summary, "2 rows · 33");
  // Ends the first commit; the dialog has to be idle again before the scheme can be saved and a
  // second commit sent.
  dialog.submission()->finish();

  dialog.set_name_text("walls");
  // Saving makes "walls" the current scheme, and its name then takes the place of the row count.
  dialog.save_scheme();
  frame_->try_commit();
  ASSERT_EQ(handed_->submits, 2);
  EXPECT_EQ(handed_->describe(33).summary, "Scheme \"walls\" · 33");
}

TEST_F(ReplaceDialogTest, RecentTargetsMoveToTheFrontOnceAndTheListStopsAtTwelve) {
  struct Case {
    std::vector<std::string> recent;
    std::vector<std::string> targets;  // by row
    std::vector<std::string> expected;
  };
  std::vector<std::string> twelve;
  twelve.reserve(12);
  for (int i = 0; i < 12; ++i) twelve.push_back("minecraft:b" + std::to_string(i));
  std::vector<std::string> cut = {"minecraft:stone"};
  // Stone goes in front and the last of the twelve, b11, drops out, so the list is still twelve
  // long.
  cut.insert(cut.end(), twelve.begin(), twelve.end() - 1);
  // In the first case stone is the target of rows one and three but must appear once. New targets
  // keep the order of their rows, and the older note_block moves back.
  const std::vector<Case> cases = {
      {{"minecraft:wheat", "minecraft:note_block"},
       {"minecraft:stone", "minecraft:wheat", "minecraft:stone"},
       {"minecraft:stone", "minecraft:wheat", "minecraft:note_block"}},
      {twelve, {"minecraft:stone"}, cut},
  };
  for (const auto& c : cases) {
    handed_->saved.clear();
    auto made = setup(fixture::castle());
    made.schemes.recent = c.recent;
    auto& dialog = open(std::move(made));
    // Starts at 1 because the dialog opens with one row of its own.
    for (std::size_t row = 1; row < c.targets.size(); ++row) dialog.add_row_key();
    for (std::size_t row = 0; row < c.targets.size(); ++row) target(row, c.targets[row]);
    frame_->try_commit();
    ASSERT_EQ(handed_->saved.size(), 1u);
    EXPECT_EQ(handed_->saved[0].recent, c.expected);
  }
}

TEST_F(ReplaceDialogTest, SchemesAreSavedUnderTheTrimmedNameAndReplacedOnlyByTheSameBytes) {
  // Goes through the whole life of a scheme: the key is locked, then a name is typed, the scheme
  // is saved, saved again, listed, picked from the menu and finally handed back by the studio.
  auto& dialog = open_castle();
  auto* save = footer_child<key::KeyButton>("studio-replace-scheme-save");
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->spec().interactive());  // no target yet
  EXPECT_EQ(save->spec().tooltip_text, "Choose what every row becomes before you save a scheme");
  // Nothing is stored yet, so there is no menu to open and its key stays away.
  EXPECT_TRUE(footer_child<key::KeyButton>("studio-replace-scheme-pick")->isHidden());

  target(0, "minecraft:stone");
  save->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog.naming_open());
  auto* popover = footer_child<kit::Popover>("studio-replace-scheme-popover");
  ASSERT_NE(popover, nullptr);
  EXPECT_TRUE(popover->isVisible());
  // Dismissed by the user (a click outside): the dialog follows; the key opens it again.
  popover->hide();
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog.naming_open());
  save->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(popover->isVisible());
  auto* name = footer_child<QLineEdit>("studio-replace-scheme-name");
  auto* keep = footer_child<key::KeyButton>("studio-replace-scheme-keep");
  name->setText("   ");
  EXPECT_FALSE(keep->spec().interactive());
  // Three spaces trim to an empty name. The key is disabled for it, and the direct call must store
  // nothing either.
  dialog.save_scheme();
  EXPECT_TRUE(dialog.schemes().empty());

  name->setText("  Walls  ");
  EXPECT_TRUE(keep->spec().interactive());
  keep->click();
  QCoreApplication::processEvents();
  ASSERT_EQ(dialog.schemes().size(), 1u);
  EXPECT_EQ(dialog.schemes().begin()->first, "Walls");
  EXPECT_FALSE(dialog.naming_open());
  EXPECT_FALSE(popover->isVisible());
  // Trimming applies to the stored name alone; the text in the field stays as typed.
  EXPECT_EQ(name->text().toStdString(), "  Walls  ");
  auto* current = footer_child<QLabel>("studio-replace-scheme-current");
  // The tooltip is rich text, so the quotes around the name arrive escaped.
  EXPECT_EQ(current->toolTip().toStdString(), "<span>Scheme &quot;Walls&quot;</span>");
  EXPECT_FALSE(current->isHidden());
  ASSERT_EQ(handed_->saved.size(), 1u);
  // The switch was on, so the stored row has an empty property list.
  EXPECT_EQ(handed_->saved[0].schemes.at("Walls"), (std::vector<SchemeRow>{{stairs, {}, "minecraft:stone"}}));

  // The same name replaces, a name in other case adds; names are listed in byte order.
  target(0, "minecraft:wheat");
  // The edit made the rows differ from the stored scheme, so its name no longer applies to them.
  EXPECT_FALSE(dialog.current_scheme());
  EXPECT_TRUE(current->isHidden());
  dialog.set_name_text("Walls");
  dialog.save_scheme();
  dialog.set_name_text("walls");
  dialog.save_scheme();
  dialog.set_name_text("Moat");
  dialog.save_scheme();
  dialog.set_name_text("R&D");
  dialog.save_scheme();
  // The second save under "Walls" took the place of the stone target, and "walls" did not touch
  // it.
  EXPECT_EQ(dialog.schemes().at("Walls"), (std::vector<SchemeRow>{{stairs, {}, "minecraft:wheat"}}));
  QMenu menu;
  kit::fill_menu(menu, dialog.scheme_entries());
  std::vector<std::string> labels;
  labels.reserve(static_cast<std::size_t>(menu.actions().size()));
  // iconText gives the label without mnemonic marks, so "R&D" comes back whole only if its
  // ampersand was escaped when the menu was filled.
  for (const auto* action : menu.actions()) labels.push_back(action->iconText().toStdString());
  // In byte order capitals come before small letters, so "walls" is last.
  EXPECT_EQ(labels, (std::vector<std::string>{"Moat", "R&D", "Walls", "walls"}));
  // Index 2 is "Walls"; before the click the current scheme was "R&D", the last one saved.
  menu.actions().at(2)->trigger();
  EXPECT_EQ(*dialog.current_scheme(), "Walls");
  EXPECT_FALSE(footer_child<key::KeyButton>("studio-replace-scheme-pick")->isHidden());
  EXPECT_EQ(handed_->saved.back().schemes.size(), 4u);
  // Recent targets change on a commit, and this test makes none.
  EXPECT_TRUE(handed_->saved.back().recent.empty());

  // The stored record comes back: taken over, rows and current scheme untouched.
  ReplaceSchemes stored = handed_->saved.back();
  stored.recent = {"minecraft:note_block"};
  dialog.set_schemes(stored);
  settle();
  EXPECT_EQ(dialog.targets().front(), "minecraft:note_block");
  EXPECT_EQ(*dialog.current_scheme(), "Walls");
  // The target lists are built in a new order here, and the row must still name wheat.
  EXPECT_EQ(*dialog.rows()[0].target_id(), "minecraft:wheat");
}

TEST_F(ReplaceDialogTest, ApplyingASchemeReplacesEveryRowAsStored) {
  auto made = setup(fixture::castle());
  made.schemes.schemes = {
      {"stairs", {{stairs, {Pair{"facing", "north"}, Pair{"half", "top"}}, "minecraft:stone"},
                  {"minecraft:wheat", {}, "minecraft:note_block"}}},
      {"elsewhere", {{"minecraft:diorite", {}, "minecraft:stone"}, {"minecraft:stone", {}, "minecraft:dirt"}}},
      {"none", {}},
      {"gone values", {{stairs, {Pair{"facing", "up"}, Pair{"shape", "outer_left"}}, "minecraft:stone"}}},
  };
  auto& dialog = open(std::move(made));
  // Gives the dialog two rows and a target of its own, so that anything left over after the scheme
  // is applied would show.
  dialog.add_row_key();
  target(0, "minecraft:wheat");
  dialog.apply_scheme("stairs");
  settle();
  ASSERT_EQ(dialog.rows().size(), 2u);
  const Row& narrowed = dialog.rows()[0];
  EXPECT_FALSE(narrowed.any_properties);
  EXPECT_EQ(narrowed.chips[0].pick.options[narrowed.chips[0].pick.chosen], "north");
  EXPECT_EQ(narrowed.chips[1].pick.options[narrowed.chips[1].pick.chosen], "top");
  EXPECT_TRUE(dialog.rows()[1].any_properties);
  EXPECT_EQ(*dialog.rows()[1].target_id(), "minecraft:note_block");
  // Three top north stairs, and eight wheat for the second row, which takes wheat of every age.
  EXPECT_EQ(counted().per_row, (std::vector<std::uint64_t>{3, 8}));
  EXPECT_EQ(*dialog.current_scheme(), "stairs");

  // A source the schematic lacks shows alone and matches nothing; a target not offered leaves
  // the row unready.
  dialog.apply_scheme("elsewhere");
  settle();
  // Only the missing block itself is listed, so the row shows what the scheme asked for without
  // offering it elsewhere.
  EXPECT_EQ(dialog.rows()[0].sources.size(), 1u);
  EXPECT_EQ(*dialog.rows()[0].source_id(), "minecraft:diorite");
  // Dirt is neither in the castle nor in a catalogue, so the second row has no target.
  EXPECT_EQ(dialog.rows()[1].target_id(), nullptr);
  EXPECT_TRUE(std::holds_alternative<Waiting>(dialog.preview()));
  // One unready row is enough to hold back the whole scheme, although the first row is complete.
  EXPECT_FALSE(dialog.scheme_rows());

  // Stored values this schematic lacks stay required, so the row matches nothing rather than
  // every stair.
  dialog.apply_scheme("gone values");
  settle();
  ASSERT_EQ(dialog.rows().size(), 1u);
  std::vector<std::string> chosen;
  chosen.reserve(dialog.rows()[0].chips.size());
  for (const auto& chip : dialog.rows()[0].chips) chosen.push_back(chip.key + "=" + chip.pick.options[chip.pick.chosen]);
  // "up" is added to the facing chip and a chip for shape is made, though no stair here has
  // either. half was not stored, so it stays on Any.
  EXPECT_EQ(chosen, (std::vector<std::string>{"facing=up", "half=Any", "shape=outer_left"}));
  EXPECT_EQ(counted().total, 0u);
  ASSERT_TRUE(dialog.scheme_rows());
  // A chip on Any adds no condition, so half is absent and saving the scheme again would lose
  // nothing.
  EXPECT_EQ(dialog.scheme_rows()->front().properties,
            (std::vector<Pair>{Pair{"facing", "up"}, Pair{"shape", "outer_left"}}));

  dialog.apply_scheme("none");
  settle();
  // A scheme without rows may empty the list, unlike the remove key, which keeps the last row.
  EXPECT_TRUE(dialog.rows().empty());
  EXPECT_EQ(*dialog.current_scheme(), "none");
  // No scheme has this exact name; "gone values" merely begins with it. The call must leave the
  // current scheme alone.
  dialog.apply_scheme("gone");
  EXPECT_EQ(*dialog.current_scheme(), "none");
}

TEST_F(ReplaceDialogTest, PresetManyMakesARowPerPresentIdWithItsWantedTarget) {
  auto& dialog = open_castle();
  // Granite is not in the castle, so it gets no row even with a suggestion, while wheat, named
  // twice, gets two.
  dialog.preset_many({"minecraft:wheat", "minecraft:granite", "minecraft:wheat", "minecraft:stone"},
                     {{"minecraft:wheat", "minecraft:stone"}, {"minecraft:granite", "minecraft:stone"}});
  settle();
  EXPECT_EQ(sources(), (std::vector<std::string>{"minecraft:wheat", "minecraft:wheat", "minecraft:stone"}));
  EXPECT_EQ(*dialog.rows()[0].target_id(), "minecraft:stone");
  EXPECT_EQ(*dialog.rows()[1].target_id(), "minecraft:stone");
  // Nothing was suggested for stone, so its row waits for the user to choose.
  EXPECT_FALSE(dialog.rows()[2].wanted_target);
  EXPECT_EQ(dialog.rows()[2].target_id(), nullptr);

  // A wanted target the list lacks is taken once the catalogue brings it.
  dialog.preset_many({"minecraft:note_block"}, {{"minecraft:note_block", "minecraft:jukebox"}});
  settle();
  EXPECT_EQ(dialog.rows()[0].target_id(), nullptr);
  auto catalog = std::make_shared<BlockCatalog>();
  catalog->add_variant("minecraft:jukebox", "");
  // Marks the lists stale. The render that follows rebuilds them, finds jukebox and starts the
  // count that gives 7.
  dialog.set_catalog(CatalogPair{catalog, nullptr});
  settle();
  EXPECT_EQ(*dialog.rows()[0].target_id(), "minecraft:jukebox");
  EXPECT_EQ(counted().total, 7u);

  dialog.preset_many({"minecraft:granite"}, {});
  // None of the ids is present, so the former rows stay instead of leaving the dialog empty.
  EXPECT_EQ(sources(), (std::vector<std::string>{"minecraft:note_block"}));
}

TEST_F(ReplaceDialogTest, TheSchemeMenuAndSaveKeyWaitWhileACommitRuns) {
  auto made = setup(fixture::castle());
  made.schemes.schemes = {{"walls", {{stairs, {}, "minecraft:stone"}}}};
  auto& dialog = open(std::move(made));
  // The scheme gives the row its target, without which neither the save key nor the commit would
  // be available.
  dialog.apply_scheme("walls");
  settle();
  auto* pick = footer_child<key::KeyButton>("studio-replace-scheme-pick");
  auto* save = footer_child<key::KeyButton>("studio-replace-scheme-save");
  EXPECT_TRUE(pick->spec().interactive());
  EXPECT_TRUE(save->spec().interactive());
  // Opened before the commit, so that the test can tell a popover hidden for the time being from
  // one the user closed.
  dialog.set_naming_open(true);
  frame_->try_commit();
  ASSERT_TRUE(dialog.busy());
  EXPECT_FALSE(pick->spec().interactive());
  EXPECT_FALSE(save->spec().interactive());
  EXPECT_FALSE(footer_child<kit::Popover>("studio-replace-scheme-popover")->isVisible());
  EXPECT_TRUE(dialog.naming_open());  // back when the key is a trigger again
}

TEST_F(ReplaceDialogTest, AFileThatCannotBeReadCountsNothing) {
  auto made = setup(fixture::castle());
  // Three bytes are no litematic file, so the parse fails. The block counts come with the setup,
  // which is why the dialog still has a row to edit.
  made.opened.bytes = std::make_shared<const Bytes>(Bytes{1, 2, 3});
  auto& dialog = open(std::move(made));
  EXPECT_TRUE(dialog.document().failed());
  target(0, "minecraft:stone");
  EXPECT_TRUE(std::holds_alternative<Waiting>(dialog.preview()));
  // The row has its target, so the note must give the unreadable file as the reason and not ask
  // for a choice.
  EXPECT_EQ(preview_note(), "Couldn't read this schematic");
  EXPECT_FALSE(frame_->commit_key()->spec().interactive());
}

TEST_F(ReplaceDialogTest, RapidEditsRunAtMostOneCountAndKeepOnlyTheLast) {
  auto& dialog = open_castle();
  target(0, "minecraft:stone");
  const std::size_t before = dialog.counts_started();
  // Twenty is even, so the switch ends where it began, on. The toggle after the chip turns it off
  // and lets facing=north apply.
  for (int i = 0; i < 20; ++i) dialog.toggle_any(row_id(0));
  dialog.choose_chip(row_id(0), 0, 2);  // facing=north, with the chips on after an even count
  dialog.toggle_any(row_id(0));
  settle();
  EXPECT_EQ(dialog.most_counts_at_once(), 1u);
  // The 22 edits run without pumping events in between, so each newer one takes the waiting place
  // of the one before. One count per edit would go far past this limit.
  EXPECT_LE(dialog.counts_started() - before, 3u);
  // Five stairs face north, top and bottom together, so the result belongs to the last edit and
  // not to an earlier one, which would give 22.
  EXPECT_EQ(counted().total, 5u);
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::schematic_studio::dialogs::replace
