/*
 * Drives the materials list, its search, icons and detail card through a whole studio window. The
 * window tests start with `open_logs`, which puts generated schematics in `contents` and opens
 * one. A test then changes something through `view()`, or through `log.facts` followed by
 * `viewer_changed()`, and lets it settle before it reads widgets. Results come from the widgets,
 * from the `materials::` functions over the same view, or from the requests and focus values that
 * `log` recorded. The last test calls the sizing and image helpers directly.
 */
#include "tervane_ui/schematic_studio/materials.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/schematic_studio/card_test_support.hpp"
#include "tervane_ui/schematic_studio/plain_line.hpp"
#include "tervane_ui/schematic_studio/readout.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert each optional before reading it.
namespace tervane_ui::schematic_studio {
namespace {

using testing_card::blocks_bytes;
using testing_card::CardWindowFixture;

const std::string kLogs = testing_card::kCardRoot + "/logs.litematic";
const std::string kOther = testing_card::kCardRoot + "/other.litematic";
const std::string kAir = testing_card::kCardRoot + "/air.litematic";

class MaterialsTest : public CardWindowFixture {
 protected:
  // Stores three files and opens the first. Its counts, 5, 3, 2 and 2, matter to the tests: they
  // fix the row order, the two equal ones exercise the tie rule, and they add up to the 12 in the
  // summary.
  void open_logs() {
    contents[kLogs] = blocks_bytes({{"minecraft:stone", 5},
                                    {"minecraft:oak_log", 3},
                                    {"minecraft:log_q", 2},
                                    {"minecraft:birch_planks", 2}});
    contents[kOther] = blocks_bytes({{"minecraft:dirt", 1}});
    contents[kAir] = blocks_bytes({});
    open(kLogs);
    settle();
    // "Oaken Beam" holds "oak" only in its name.
    view().event(event::Names{NameTables{{"en_us", {{"block.minecraft.log_q", "Oaken Beam"}}}}});
    settle();
  }
  // Reads ids from the filter rather than the model, so the result has the rows left after
  // filtering, in the order the grid shows them.
  std::vector<std::string> shown() {
    std::vector<std::string> ids;
    auto& filter = window->body().inspector().findChild<MaterialsBody*>()->filter();
    for (int row = 0; row < filter.rowCount(); ++row) {
      ids.push_back(filter.index(row, 0).data(MaterialsModel::kIdRole).toString().toStdString());
    }
    return ids;
  }
  MaterialsBody& body() { return *window->body().inspector().findChild<MaterialsBody*>(); }
  // `setText` alone does not raise `textEdited` in Qt, which is kept for edits by the user, so the
  // signal is emitted by hand to stand for typing.
  void type(const std::string& text) {
    window->body().inspector().materials_toolbar()->search()->setText(QString::fromStdString(text));
    emit window->body().inspector().materials_toolbar()->search()->textEdited(QString::fromStdString(text));
    settle();
  }
};

TEST_F(MaterialsTest, TheSearchKeepsTheOrderAndMatchesIdsAndNamesInAnyCase) {
  open_logs();
  // Equal counts stand in id order.
  const std::vector<std::string> all = {"minecraft:stone", "minecraft:oak_log", "minecraft:birch_planks",
                                        "minecraft:log_q"};
  struct Case {
    const char* typed;
    std::vector<std::string> expected;
  };
  // Blanks alone count as no search, and blanks around a word are dropped, while the one inside
  // "oaken b" is part of the match. "OAK" finds `oak_log` by its id and `log_q` only by its
  // English name.
  const std::vector<Case> cases = {
      {"   ", all},
      {"OAK", {"minecraft:oak_log", "minecraft:log_q"}},
      {" planks ", {"minecraft:birch_planks"}},
      {"oaken b", {"minecraft:log_q"}},
  };
  // The cases share one window, so each query replaces the one before it. This also shows that
  // rows hidden by "OAK" come back when " planks " needs them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    type(c.typed);
    EXPECT_EQ(shown(), c.expected);
    EXPECT_TRUE(body().grid().isVisibleTo(window.get()));
  }
  type("glass");
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(body().grid().isVisibleTo(window.get()));
  EXPECT_EQ(body().empty()->text().toStdString(), "Nothing matches");
  // The summary describes the list before the search: 5 + 3 + 2 + 2 = 12 blocks in 4 kinds,
  // although no row matches "glass".
  EXPECT_EQ(window->body().inspector().materials_toolbar()->summary()->text().toStdString(), "4 kinds · 12");
}

TEST_F(MaterialsTest, OnlyIncompatibleFiltersOnlyWithAReportForTheOpenFile) {
  open_logs();
  // Switched on before any report exists. The wish is kept through the report for the other file
  // and takes effect when the right one arrives, without a second toggle.
  view().toggle_only_missing();
  // A report for another file: no switch, nothing filtered out.
  view().set_compat(CompatDone{kOther, "1.12.2", {"minecraft:oak_log"}});
  settle();
  EXPECT_FALSE(body().only_missing()->isVisibleTo(window.get()));
  EXPECT_EQ(shown().size(), 4u);
  EXPECT_TRUE(materials::missing_of(view()).empty());

  view().set_compat(CompatDone{kLogs, "1.12.2", {"minecraft:oak_log"}});
  settle();
  EXPECT_TRUE(body().only_missing()->isVisibleTo(window.get()));
  EXPECT_EQ(shown(), std::vector<std::string>{"minecraft:oak_log"});
  // The model still has all four rows here, so `oak_log` is at row 1, behind stone; in the filter
  // it has become row 0.
  EXPECT_TRUE(body().model().row(1).missing);
  EXPECT_NE(body().model().row(1).tip.toStdString().find("1.12.2 does not have this block"), std::string::npos);
  view().toggle_only_missing();
  settle();
  EXPECT_EQ(shown().size(), 4u);
}

TEST_F(MaterialsTest, ScopeFollowsTheSelectionAndTheLayer) {
  open_logs();
  // Both corners belong to the selection, so the same cell twice is a box of 1×1×1. The rows then
  // come from `selection_counts`, not from the file's totals: one `oak_log` instead of three.
  log.facts.selection = std::pair{Cell3{2, 0, 1}, Cell3{2, 0, 1}};
  log.facts.selection_counts = {{"minecraft:oak_log", 1}};
  viewer_changed();
  auto scoped = materials::scope(view());
  EXPECT_EQ(scoped.kind, materials::Scope::Kind::Selection);
  EXPECT_EQ(scoped.line, "Selection 1×1×1 · 1 block");
  EXPECT_EQ(shown(), std::vector<std::string>{"minecraft:oak_log"});
  EXPECT_TRUE(body().scope_row()->isVisibleTo(window.get()));

  // A selection of air only.
  log.facts.selection = std::pair{Cell3{0, 0, 0}, Cell3{3, 2, 0}};
  log.facts.selection_counts.clear();
  viewer_changed();
  // Each side is the distance between the corners plus one: 3 - 0 + 1 = 4, 2 - 0 + 1 = 3 and 0 - 0
  // + 1 = 1. The size is still given when nothing but air was counted.
  EXPECT_EQ(materials::scope(view()).line, "Selection 4×3×1 · 0 blocks");
  EXPECT_EQ(body().empty()->text().toStdString(), "Only air here");

  // With the selection gone, the layer decides the scope. Axis 1 reads as Y, a negative layer
  // keeps its sign, and the total is 5 + 2 = 7. The open file holds no dirt, so that row proves
  // the list uses the viewer's counts.
  log.facts.selection.reset();
  log.facts.slice_axis = 1;
  log.facts.slice_layer = -3;
  log.facts.layer_counts = {{"minecraft:stone", 5}, {"minecraft:dirt", 2}};
  viewer_changed();
  EXPECT_EQ(materials::scope(view()).line, "Layer Y -3 · 7 blocks");
  EXPECT_EQ(shown(), (std::vector<std::string>{"minecraft:stone", "minecraft:dirt"}));
}

TEST_F(MaterialsTest, AnAirOnlyFileSaysSo) {
  open_logs();
  view().open_file(kAir);
  settle();
  // The inspection must have finished first; otherwise the text checked next could belong to a
  // file still being read.
  ASSERT_NE(view().inspection().ready(), nullptr);
  EXPECT_EQ(body().empty()->text().toStdString(), "This schematic holds only air");
}

TEST_F(MaterialsTest, ChoosingAndHoveringSteerTheViewersFocus) {
  open_logs();
  // The fixed width settles how the tiles are laid out before their positions are looked up.
  body().grid().setFixedWidth(300);
  // Gives the centre of a filter row's tile in viewport coordinates, which is why the mouse events
  // below go to the viewport and not to the grid.
  const auto tile = [&](int row) { return body().grid().visualRect(body().filter().index(row, 0)).center(); };
  QTest::mouseClick(body().grid().viewport(), Qt::LeftButton, {}, tile(1));
  settle();
  EXPECT_EQ(view().chosen_block(), "minecraft:oak_log");
  ASSERT_NE(window->body().inspector().detail(), nullptr);
  EXPECT_TRUE(window->body().inspector().detail()->isVisibleTo(window.get()));
  QMouseEvent move(QEvent::MouseMove, QPointF(tile(0)), QPointF(tile(0)), Qt::NoButton, Qt::NoButton, {});
  QCoreApplication::sendEvent(body().grid().viewport(), &move);
  settle();
  EXPECT_EQ(view().hovered_block(), "minecraft:stone");
  // While only the chosen kind is not being isolated, the hovered kind has the focus, even though
  // `oak_log` is chosen.
  EXPECT_EQ(log.focus.back(), (viewport::Focus{viewport::Focus::Mode::Fade, "minecraft:stone"}));
  view().toggle_only_chosen();
  // Isolating turns this round: the chosen kind is now the focus, in Hide mode, and the hover
  // stays recorded underneath.
  EXPECT_EQ(log.focus.back(), (viewport::Focus{viewport::Focus::Mode::Hide, "minecraft:oak_log"}));
  view().hover_tile("minecraft:oak_log", false);  // not the hovered one: kept
  EXPECT_EQ(view().hovered_block(), "minecraft:stone");
  // Closing the detail clears the choice and the isolation together but leaves the hover, so the
  // focus falls back to fading around stone.
  view().close_detail();
  settle();
  EXPECT_FALSE(view().chosen_block());
  EXPECT_FALSE(view().only_chosen());
  EXPECT_EQ(log.focus.back(), (viewport::Focus{viewport::Focus::Mode::Fade, "minecraft:stone"}));
  EXPECT_FALSE(window->body().inspector().detail()->isVisibleTo(window.get()));
}

TEST_F(MaterialsTest, TheDetailGoesWhenItsKindIsReplacedAway) {
  open_logs();
  view().choose_block("minecraft:birch_planks");
  settle();
  const auto detail = materials::detail(view());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->count_line, "2 blocks · 2");
  EXPECT_EQ(detail->states, std::vector<std::string>{"Default state ×2"});
  EXPECT_TRUE(window->body().inspector().detail()->isVisibleTo(window.get()));
  // A kind the whole schematic does not list (gone after a replacement): no detail, the choice stays.
  view().choose_block("minecraft:dirt");
  settle();
  EXPECT_EQ(view().chosen_block(), "minecraft:dirt");
  EXPECT_FALSE(materials::detail(view()));
  EXPECT_FALSE(window->body().inspector().detail()->isVisibleTo(window.get()));
}

TEST_F(MaterialsTest, IconsAreAskedOnceAndAStaleAnswerIsDropped) {
  open_logs();
  // Opening the file sends a single request for its kinds, in list order with stone first. Asking
  // again while that request is unanswered sends nothing.
  ASSERT_EQ(log.icons.size(), 1u);
  EXPECT_EQ(log.icons[0].size, 96u);
  EXPECT_EQ(log.icons[0].ids.front(), "minecraft:stone");
  view().want_icons();
  EXPECT_EQ(log.icons.size(), 1u);
  // Another file opens before the answer comes.
  view().open_file(kOther);
  settle();
  // Answers the first file's request after the second has opened. The four frames are good
  // pictures, so only their being late can keep them out.
  log.icons[0].done(IconsAnswer(std::vector<std::optional<IconFrame>>(4, testing_card::solid_frame())));
  EXPECT_TRUE(view().block_icons().empty());
  ASSERT_EQ(log.icons.size(), 2u);
  // A frame too short for its size leaves that kind without a picture.
  log.icons[1].done(IconsAnswer(std::vector<std::optional<IconFrame>>{IconFrame{4, 4, std::vector<std::uint8_t>(8)}}));
  EXPECT_TRUE(view().block_icons().empty());
}

TEST_F(MaterialsTest, UndrawableKindsShowInTheHeaderAndTheDetail) {
  open_logs();
  auto* tag = window->body().header().findChild<UndrawableTag*>();
  ASSERT_NE(tag, nullptr);
  EXPECT_FALSE(tag->isVisibleTo(window.get()));
  log.facts.undrawable_blocks = {"minecraft:oak_log", "minecraft:log_q"};
  viewer_changed();
  EXPECT_FALSE(tag->isVisibleTo(window.get()));  // not loaded yet
  log.facts.loaded = true;
  viewer_changed();
  // The sentence is ready as soon as the viewer reports itself loaded; until then the same two
  // kinds leave the tag hidden.
  EXPECT_EQ(materials::undrawable_text(view()), "2 block types have no model");
  EXPECT_TRUE(tag->isVisibleTo(window.get()));
  view().choose_block("minecraft:oak_log");
  EXPECT_TRUE(materials::detail(view())->undrawable);
  QTest::mouseClick(tag, Qt::LeftButton);
  EXPECT_EQ(view().inspector_tab(), InspectorTab::Info);
  EXPECT_TRUE(view().technical_open());
}

TEST_F(MaterialsTest, TheReadOutShowsTheHoveredKindsIcon) {
  open_logs();
  ASSERT_EQ(log.icons.size(), 1u);
  // Frames are matched to the ids by position. This answer holds just one, so stone gets a picture
  // and the other kinds stay without.
  log.icons[0].done(IconsAnswer(std::vector<std::optional<IconFrame>>{testing_card::solid_frame()}));
  EXPECT_EQ(view().block_icons().size(), 1u);
  log.facts.ready = true;
  log.facts.hovered = PointedBlock{"minecraft:stone", {1, 0, 0}};
  viewer_changed();
  const auto read = readout::read_out(view());
  ASSERT_TRUE(read && read->block);
  EXPECT_FALSE(read->block->icon.isNull());
  EXPECT_TRUE(window->body().viewport().read_out().findChild<QLabel*>("studio-read-out-icon")->isVisibleTo(
      window.get()));
  log.facts.hovered = PointedBlock{"minecraft:oak_log", {1, 0, 1}};  // no picture yet
  viewer_changed();
  EXPECT_FALSE(window->body().viewport().read_out().findChild<QLabel*>("studio-read-out-icon")->isVisibleTo(
      window.get()));
}

TEST(MaterialsWords, IconWellsAndFrames) {
  // The well is 1.25 times the icon for 32 and 48. For 20 that would be 25, and the result is 26.
  EXPECT_EQ(materials::well_side(32), 40);
  EXPECT_EQ(materials::well_side(48), 60);
  EXPECT_EQ(materials::well_side(20), 26);
  // One byte short: 2 × 2 pixels at four bytes each take 16.
  EXPECT_FALSE(materials::icon_image(IconFrame{2, 2, std::vector<std::uint8_t>(15)}));
  // Each side is 2^30, so the byte count is 2^62. In 32-bit arithmetic it would wrap to 0, and the
  // empty buffer would seem long enough.
  EXPECT_FALSE(materials::icon_image(IconFrame{0x40000000u, 0x40000000u, {}}));
  const auto image = materials::icon_image(testing_card::solid_frame());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(2, 2));
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
// NOLINTEND(bugprone-unchecked-optional-access)
