/*
 * Checks placement, box and slot functions against plain values, then drives the real card inside
 * a studio window. In the window tests `log` works both ways: a test writes the viewer's facts
 * into it and calls viewer_changed, and afterwards reads from it what the view asked of the
 * viewer. settle lets pending work finish before the checks. Widgets are found by object name, so
 * renaming one in the card breaks the lookups here.
 */
#include "tervane_ui/schematic_studio/inspect_card.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "tervane_ui/key/key.hpp"
#include "tervane_ui/schematic_studio/card_test_support.hpp"
#include "tervane_ui/schematic_studio/materials.hpp"
#include "tervane_ui/schematic_studio/plain_line.hpp"
#include "tervane_ui/schematic_studio/readout.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert each optional before reading it.
namespace tervane_ui::schematic_studio {
namespace {

using inspect_card::Placement;
using testing_card::blocks_bytes;
using testing_card::CardWindowFixture;

TEST(InspectCardPlace, PlacementsTable) {
  using Rect = std::array<float, 4>;
  // Placement compares its floats exactly, so a new row needs numbers whose results come out exact
  // in single precision.
  struct Case {
    const char* name;
    std::optional<Rect> rect;
    float width;
    float height;
    float reserve;
    Placement expected;
  };
  // In the second row 284 px are free above and 6 below, so bottom is 400 - 300 + 8 = 108. At the
  // right edge the centre of 292.5 asks for a left of 184.5, which is clamped to 300 - 224 = 76.
  // In the small view 32 above and -36 below both miss the 60 px minimum, and the fallback gets
  // 120 - 76 - 8 = 36.
  const std::vector<Case> cases = {
      {"a chest spanning y 100 to 120 goes below", Rect{0.35f, 0.25f, 0.40f, 0.30f}, 400, 400, 76,
       {128.0f, std::nullopt, 42, 196}},
      {"spanning y 300 to 310 goes above", Rect{0.35f, 0.75f, 0.40f, 0.775f}, 400, 400, 76,
       {std::nullopt, 108.0f, 42, 284}},
      {"near the left edge", Rect{0.0f, 0.5f, 0.02f, 0.52f}, 300, 400, 76, {std::nullopt, 208.0f, 8, 184}},
      {"near the right edge of 300 px", Rect{0.95f, 0.5f, 1.0f, 0.52f}, 300, 400, 76,
       {std::nullopt, 208.0f, 76, 184}},
      {"a view too small for either side", Rect{0.4f, 0.4f, 0.6f, 0.6f}, 300, 120, 76,
       {std::nullopt, 76.0f, 12, 36}},
      {"not measured yet", Rect{0.4f, 0.4f, 0.6f, 0.6f}, 0, 0, 76, {std::nullopt, 76.0f, 12, 0}},
      {"no rectangle, slice controls shown", std::nullopt, 800, 600, 112, {std::nullopt, 112.0f, 12, 320}},
      {"wholly outside", Rect{1.2f, 0.2f, 1.3f, 0.3f}, 400, 400, 76, {std::nullopt, 76.0f, 12, 316}},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, as the comparison itself would not tell which case it
    // was.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inspect_card::placement(c.rect, c.width, c.height, c.reserve), c.expected);
  }
  // Above: the box ends `bottom` above the viewport's bottom, no taller than its room.
  EXPECT_EQ(inspect_card::box({std::nullopt, 108.0f, 42, 284}, 500, 400), QRect(42, 8, 216, 284));
  // Content of 90 px is lower than the 196 px allowed, so the box keeps the content's height and
  // its top stays at 128.
  EXPECT_EQ(inspect_card::box({128.0f, std::nullopt, 42, 196}, 90, 400), QRect(42, 128, 216, 90));
}

TEST(InspectCardPlace, SlotsTable) {
  using Rows = std::vector<std::vector<std::uint32_t>>;
  EXPECT_EQ(inspect_card::slot_rows(9, 27).size(), 3u);
  for (const auto& row : inspect_card::slot_rows(9, 27)) EXPECT_EQ(row.size(), 9u);
  // A count below the number of columns gives one short row and no padding.
  EXPECT_EQ(inspect_card::slot_rows(9, 5), (Rows{{0, 1, 2, 3, 4}}));
  EXPECT_EQ(inspect_card::slot_rows(0, 2), (Rows{{0}, {1}}));
  EXPECT_EQ(inspect_card::slot_rows(4, 6), (Rows{{0, 1, 2, 3}, {4, 5}}));
  EXPECT_TRUE(inspect_card::slot_rows(9, 0).empty());

  // Four stacks fold into two slots: the first two share slot 3, and the missing and the negative
  // slot both become 0.
  const auto stacks = inspect_card::by_slot({{"minecraft:stone", 3, 1},
                                             {"minecraft:dirt", 3, 5},
                                             {"minecraft:stick", std::nullopt, 2},
                                             {"minecraft:torch", -4, 7}});
  ASSERT_EQ(stacks.size(), 2u);
  EXPECT_EQ(stacks.at(3).id, "minecraft:dirt");
  EXPECT_EQ(stacks.at(0).id, "minecraft:torch");  // the later of the two that fall to slot 0

  // The tips are formatted by the current loader, so the language is fixed before their text is
  // compared.
  i18n::apply_language(i18n::Language::English, {});
  // An empty name table makes the block's id stand for its name.
  const tervane_block_assets::BlockNames names;
  EXPECT_EQ(inspect_card::slot_tip(names, {"minecraft:stone", 0, 12}), "minecraft:stone ×12");
  EXPECT_EQ(inspect_card::slot_tip(names, {"minecraft:stone", 0, 64}), "minecraft:stone ×64 · 1 stack");
  EXPECT_EQ(inspect_card::count_label(1), std::nullopt);
  EXPECT_EQ(inspect_card::count_label(64), "64");
  // The language outlives this test, so it is set again here and English does not leak into what
  // runs next.
  i18n::apply_language(i18n::Language::SimplifiedChinese, {});
}

// The same paths are keys into `contents` and arguments to open, so a file opened in a test must
// have its bytes put there in SetUp.
const std::string kChest = testing_card::kCardRoot + "/chest.litematic";
const std::string kSign = testing_card::kCardRoot + "/sign.litematic";

class InspectCardTest : public CardWindowFixture {
 protected:
  void SetUp() override {
    CardWindowFixture::SetUp();
    contents[kChest] = blocks_bytes({{"minecraft:chest", 1}, {"minecraft:stone", 4}});
    contents[kSign] = blocks_bytes({{"minecraft:oak_sign", 1}});
  }
  // A chest of 27 slots spanning y 100 to 120 px in a 400 px view.
  void inspect_chest() {
    // Stick and dirt share slot 3, and the torch without a slot lands on the stone in slot 0. The
    // grid therefore shows dirt and torch, while the icon request still names all four, because it
    // walks the list of items and not the slots.
    std::vector<CardStack> items = {{"minecraft:stone", 0, 64}, {"minecraft:stick", 3, 1}, {"minecraft:dirt", 3, 5},
                                    {"minecraft:torch", std::nullopt, 2}};
    log.facts.ready = true;
    log.facts.width = 400;
    log.facts.height = 400;
    // The rectangle is that of the first row in PlacementsTable, so the window should put the card
    // at the same place.
    log.facts.inspected = InspectedBlock{PointedBlock{"minecraft:chest[facing=north,waterlogged=false]", {4, 70, -2}},
                                         CardContents{"<b>Loot</b>", {}, "Lock: \"\"", items, CardGrid{9, 27}},
                                         std::array<float, 4>{0.35f, 0.25f, 0.40f, 0.30f}};
    viewer_changed();
  }
  InspectCard& card() { return window->body().viewport().card(); }
};

TEST_F(InspectCardTest, AChestsCardSitsBelowItWithThreeRowsOfSlots) {
  open(kChest);
  settle();
  inspect_chest();
  ASSERT_TRUE(card().isVisibleTo(window.get()));
  EXPECT_FALSE(window->body().viewport().read_out().isVisibleTo(window.get()));
  // The numbers come from placement: 120 + 8 = 128 for the top and 150 - 108 = 42 for the left.
  // The 196 further down is the room left under the block.
  EXPECT_EQ(card().geometry().top(), 128);
  EXPECT_EQ(card().geometry().left(), 42);
  EXPECT_LE(card().height(), 196);
  EXPECT_EQ(card().width(), 216);
  // Its drop shadow stands just under it, around it, and goes with it.
  QWidget* shadow = card().shadow();
  ASSERT_NE(shadow, nullptr);
  EXPECT_TRUE(shadow->isVisibleTo(window.get()));
  EXPECT_TRUE(shadow->geometry().contains(card().geometry()));
  EXPECT_GT(shadow->width(), card().width());
  const auto siblings = card().parentWidget()->children();
  // Qt keeps sibling widgets in stacking order in the parent's child list, so the index just
  // before the card's means directly under it.
  EXPECT_EQ(siblings.indexOf(shadow) + 1, siblings.indexOf(&card()));
  // Each of the 27 slots has a cell whether filled or not, and the check after the loop shows
  // there is no 28th.
  for (int slot = 0; slot < 27; ++slot) {
    EXPECT_NE(card().findChild<QWidget*>(QString("studio-inspect-slot-%1").arg(slot)), nullptr) << slot;
  }
  EXPECT_EQ(card().findChild<QWidget*>("studio-inspect-slot-27"), nullptr);
  // The dirt came after the stick in the same slot, so it is the one shown.
  EXPECT_EQ(card().findChild<QWidget*>("studio-inspect-slot-3")->toolTip().contains("minecraft:dirt ×5"), true);
  EXPECT_TRUE(card().findChild<QWidget*>("studio-inspect-slot-4")->toolTip().isEmpty());
  // Outside text stays plain text.
  EXPECT_EQ(card().findChild<PlainLine*>("studio-inspect-custom-name")->text().toStdString(), "“<b>Loot</b>”");
  EXPECT_EQ(card().findChild<PlainLine*>("studio-inspect-identity")->text().toStdString(),
            "minecraft:chest · 4, 70, -2");
  auto* waterlogged = card().findChild<QWidget*>("studio-inspect-property-1");
  ASSERT_NE(waterlogged, nullptr);
  EXPECT_TRUE(waterlogged->toolTip().contains("waterlogged=false"));
  EXPECT_NE(card().findChild<key::KeyButton*>("studio-inspect-data"), nullptr);

  // The item icons are asked once, sorted and without repeats.
  ASSERT_EQ(log.items.size(), 1u);
  EXPECT_EQ(log.items[0].ids,
            (std::vector<std::string>{"minecraft:dirt", "minecraft:stick", "minecraft:stone", "minecraft:torch"}));
  EXPECT_EQ(log.items[0].size, 32u);
  // The ids already asked for are remembered, so a second change with the same block sends no new
  // request even though no answer has come.
  viewer_changed();
  EXPECT_EQ(log.items.size(), 1u);
  // Answers match the ids by position. Frames at places 0 and 2 belong to dirt and stone, and the
  // two empty ones leave no icon behind, which makes two in all.
  log.items[0].done(IconsAnswer(std::vector<std::optional<IconFrame>>{testing_card::solid_frame(), std::nullopt,
                                                                      testing_card::solid_frame(), std::nullopt}));
  EXPECT_EQ(view().item_icons().size(), 2u);
  EXPECT_TRUE(view().item_icons().contains("minecraft:stone"));
}

TEST_F(InspectCardTest, TheKeysCopyTheStateCloseChooseAndReplace) {
  open(kChest);
  settle();
  inspect_chest();
  card().findChild<key::KeyButton*>("studio-inspect-copy")->click();
  // The clipboard gets the full state with its properties, unlike the kind key below, which passes
  // on the id alone.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "minecraft:chest[facing=north,waterlogged=false]");
  card().findChild<key::KeyButton*>("studio-inspect-replace")->click();
  EXPECT_EQ(replaced, std::vector<std::string>{"minecraft:chest[facing=north,waterlogged=false]"});
  view().choose_inspector_tab(2);
  card().findChild<key::KeyButton*>("studio-inspect-kind")->click();
  settle();
  EXPECT_EQ(view().chosen_block(), "minecraft:chest");
  EXPECT_EQ(view().inspector_tab(), InspectorTab::Materials);
  card().findChild<key::KeyButton*>("studio-inspect-close")->click();
  EXPECT_EQ(log.let_go, 1);
  // While a write runs the replace key says why it is off.
  view().set_writing(true);
  settle();
  // The card has to be searched again: the new reason changes its key, so the content was rebuilt
  // and the earlier buttons were deleted.
  auto* replace = card().findChild<key::KeyButton*>("studio-inspect-replace");
  // Accepts a key that is off either as a widget or in its spec.
  EXPECT_FALSE(replace->isEnabled() && !replace->spec().is_disabled);
  EXPECT_EQ(replace->spec().tooltip_text, "The last change is still being written");
}

TEST_F(InspectCardTest, ASignsCardShowsItsLinesAsPlainText) {
  open(kSign);
  settle();
  log.facts.ready = true;
  log.facts.width = 600;
  log.facts.height = 400;
  // A sign has lines but no items, grid, data or name, and the missing rectangle sends the card to
  // the fallback place.
  log.facts.inspected = InspectedBlock{PointedBlock{"minecraft:oak_sign[rotation=4]", {0, 0, 0}},
                                       CardContents{std::nullopt, {"<i>Welcome</i>", "to the farm"}, "", std::nullopt,
                                                    std::nullopt},
                                       std::nullopt};
  viewer_changed();
  EXPECT_EQ(card().findChild<PlainLine*>("studio-inspect-line-0")->text().toStdString(), "<i>Welcome</i>");
  EXPECT_EQ(card().findChild<PlainLine*>("studio-inspect-line-1")->text().toStdString(), "to the farm");
  EXPECT_EQ(card().findChild<key::KeyButton*>("studio-inspect-data"), nullptr);  // no data text
  EXPECT_EQ(card().findChild<QWidget*>("studio-inspect-slots"), nullptr);
  // No rectangle: the default place, above the read-out's room.
  EXPECT_EQ(card().geometry().left(), 12);
  // QRect::bottom is top + height - 1, so one is added to get the true lower edge, here 324.
  EXPECT_EQ(card().geometry().bottom() + 1, 400 - 76);
  // Without items want_item_icons returns before it reaches the viewer.
  EXPECT_TRUE(log.items.empty());
}

TEST_F(InspectCardTest, ChoosingTheSameKindKeepsOnlyChosenAndAnotherClearsIt) {
  open(kChest);
  settle();
  view().choose_block("minecraft:stone");
  view().toggle_only_chosen();
  // The repeated choice equals chosen_block_, so the filter switched on just before survives and
  // the viewer hides the other blocks.
  view().choose_block("minecraft:stone");
  EXPECT_TRUE(view().only_chosen());
  EXPECT_EQ(log.focus.back(), (viewport::Focus{viewport::Focus::Mode::Hide, "minecraft:stone"}));
  // A different kind clears the filter, and the focus goes back from hiding the others to fading
  // them.
  view().choose_block("minecraft:chest");
  EXPECT_FALSE(view().only_chosen());
  EXPECT_EQ(log.focus.back(), (viewport::Focus{viewport::Focus::Mode::Fade, "minecraft:chest"}));
}

// The review switches reach the window's view through these two entry points.
TEST_F(InspectCardTest, AChoiceOrInspectionMadeBeforeTheFileIsReadLandsWhenItIs) {
  // Holds back the reading of files, so the viewer can exist while the inspection is not ready
  // yet.
  hold_reads = true;
  open();
  settle();
  view().inspect_block({1, 2, 3});  // no viewer yet: kept for the next opening
  view().choose_block("minecraft:stone");
  EXPECT_EQ(view().pending_choice(), "minecraft:stone");
  view().select_file(kChest);
  settle();
  // Opening the file hands the kept position to the new viewer and clears it in the view. The
  // block choice waits longer, as it needs the inspection and not the viewer.
  EXPECT_EQ(log.remembered, (std::vector<Cell3>{{1, 2, 3}}));
  EXPECT_FALSE(view().focus_block());
  EXPECT_FALSE(view().chosen_block());  // still reading
  hold_reads = false;
  // Now the read can finish, and the pending choice is taken and cleared.
  view().reread(kChest);
  settle();
  EXPECT_EQ(view().chosen_block(), "minecraft:stone");
  EXPECT_FALSE(view().pending_choice());
  EXPECT_TRUE(window->body().inspector().detail()->isVisibleTo(window.get()));
  view().inspect_block({5, 6, 7});  // with a viewer: handed over at once
  EXPECT_EQ(log.remembered.back(), (Cell3{5, 6, 7}));
}

// The next file's viewer may be made where the last one's widget was: its widget must still be shown.
TEST_F(InspectCardTest, EachOpenedFilesViewerIsShownInTheViewport) {
  log.with_widget = true;
  open(kChest);
  settle();
  // Starts with the sign because the chest is already open, so each round really changes the file.
  for (const auto& file : {kSign, kChest, kSign}) {
    view().open_file(file);
    settle();
    QWidget* shown = view().viewer()->widget();
    // The viewer's widget must be a child of the viewport, visible, and the one that the viewport
    // itself reports as shown.
    EXPECT_EQ(shown->parentWidget(), &window->body().viewport()) << file;
    EXPECT_TRUE(shown->isVisibleTo(window.get())) << file;
    EXPECT_EQ(window->body().viewport().shown(), shown) << file;
  }
}

TEST_F(InspectCardTest, AStaleItemIconAnswerIsDropped) {
  open(kChest);
  settle();
  inspect_chest();
  ASSERT_EQ(log.items.size(), 1u);
  view().open_file(kSign);
  settle();
  // Four frames fit the four ids that were asked for, so the answer is well formed and is dropped
  // because it belongs to the chest's file while the sign's is open.
  log.items[0].done(IconsAnswer(std::vector<std::optional<IconFrame>>(4, testing_card::solid_frame())));
  EXPECT_TRUE(view().item_icons().empty());
  // Opening another file also forgets which ids were asked for, so the same items can be requested
  // again there.
  EXPECT_TRUE(view().item_icons_asked().empty());
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
// NOLINTEND(bugprone-unchecked-optional-access)
