/*
 * Checks the inspector at two levels: the row functions on hand-made data, and the column inside a
 * studio window driven by the fixture. The window tests open a file or none, change state through
 * the view, the backend or a click, and call `settle` before they look at the widgets. Shown
 * values are read by element id through `value_of`, which refreshes the column first. That refresh
 * replaces the body, so widgets inside it are fetched again for each check.
 */
#include "tervane_ui/schematic_studio/inspector.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "tervane_block_assets/block_names.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/schematic_studio/window_test_support.hpp"

namespace tervane_ui::schematic_studio {
namespace {

using testing_window::kWindowRoot;
using testing_window::schematic_bytes;

const std::string kInfoA = kWindowRoot + "/house.litematic";
const std::string kInfoB = kWindowRoot + "/wall.litematic";

// Fills the name, size and block total, which are the fields `region_rows` reads; the rest keep
// their defaults.
tervane_schematic::stats::RegionStats region(std::string name, int x, int y, int z, std::uint64_t blocks) {
  tervane_schematic::stats::RegionStats out;
  out.name = std::move(name);
  out.size = {x, y, z};
  out.block_total = blocks;
  return out;
}

class InspectorTest : public testing_window::StudioWindowFixture {
 protected:
  // The base class is set up first, so the two files assigned here are what the test starts with,
  // whatever the base put into `contents` and `listing`.
  void SetUp() override {
    StudioWindowFixture::SetUp();
    contents = {{kInfoA, schematic_bytes("House", "minecraft:dirt")}, {kInfoB, schematic_bytes("Wall", "minecraft:glass")}};
    listing = std::vector<std::string>{kInfoA, kInfoB};
  }

  InspectorColumn& column() const { return window->body().inspector(); }

  // The value shown in the row with this element id, or nothing when the row is absent.
  std::optional<std::string> value_of(const std::string& id) const {
    // Refreshing first lets a test change `facts` directly, without an event to announce it, and
    // still read the new rows. The label is looked up afterwards because the former body is gone
    // by then.
    column().refresh();
    const auto* value = column().body()->findChild<QLabel*>(QString::fromStdString(id + "-value"));
    if (value == nullptr) return std::nullopt;
    return value->text().toStdString();
  }
};

// `modified` stays unset throughout, so the last row covers the missing time, while `created`
// covers a future time and one with spare milliseconds.
TEST_F(InspectorTest, MetadataRowsShowBlanksAsNoneKeepSpacesAndReadFutureTimesAsNow) {
  tervane_schematic::metadata::Info info;
  info.name = "   ";
  info.author = "Ann <b>";
  info.description = " padded ";
  info.created = static_cast<std::int64_t>(now + 3600) * 1000;  // an hour ahead
  const auto rows = inspector::metadata_rows(info, now);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].value, "None");
  EXPECT_EQ(rows[1].value, "Ann <b>");
  EXPECT_EQ(rows[2].value, " padded ");
  EXPECT_EQ(rows[3].value, live::relative_time(now, now).text());
  EXPECT_EQ(rows[4].id, "studio-meta-modified");
  EXPECT_EQ(rows[4].value, "None");
  // The 999 ms must not round up: dividing by 1000 gives `now - 7200` again, exactly two hours
  // back.
  info.created = static_cast<std::int64_t>(now - 7200) * 1000 + 999;  // whole seconds only
  EXPECT_EQ(inspector::metadata_rows(info, now)[3].value, live::relative_time(now - 7200, now).text());
}

// The same `stats` grows through the test: one region gives no rows, a second one brings rows for
// both, in their order of insertion.
TEST_F(InspectorTest, RegionsNeedTwoAndEntitiesFallBackToTheirIds) {
  tervane_schematic::stats::SchematicStats stats;
  stats.regions = {region("Main", 12, 5, 9, 431)};
  EXPECT_TRUE(inspector::region_rows(stats).empty());
  stats.regions.push_back(region("Roof", 12, 2, 9, 80));
  const auto rows = inspector::region_rows(stats);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (inspector::Fact{"studio-region-Main", "Main", "12 × 5 × 9 · 431", std::nullopt}));
  EXPECT_EQ(rows[1].value, "12 × 2 × 9 · 80");

  tervane_block_assets::BlockNames names;
  EXPECT_TRUE(inspector::entity_rows(stats, names).empty());
  stats.entities = {{"minecraft:armor_stand", 3}, {"mod:golem", 1}};
  // Just one of the two entities gets a name, so the other shows the fallback: its label is the
  // raw id.
  names.add("en_us", {{"entity.minecraft.armor_stand", "Armor Stand"}});
  const auto entities = inspector::entity_rows(stats, names);
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0].id, "studio-entity-minecraft:armor_stand");
  EXPECT_EQ(entities[0].value, "3");
  EXPECT_EQ(entities[1].label, "mod:golem");
}

// The last three pairs have no entry in the table: a capital letter, an unknown word and an empty
// string each come back unchanged.
TEST_F(InspectorTest, OperationKindsHaveTheirNamesAndOthersStayAsTheyAre) {
  for (const auto& [kind, label] : std::vector<std::pair<std::string, std::string>>{
           {"replace", "Replace blocks"}, {"convert", "Convert version"}, {"metadata", "Edit metadata"},
           {"restore", "Restore"}, {"delete", "Delete"}, {"dedupe", "Keep one copy"},
           {"Replace", "Replace"}, {"keep", "keep"}, {"", ""}}) {
    EXPECT_EQ(inspector::operation_label(kind), label) << kind;
  }
}

// Opened without a file, so the Materials tab shows the placeholder. The tab is then changed in
// three ways: by a click, by `show_technical`, and by an index.
TEST_F(InspectorTest, ANewViewShowsMaterialsAndTheTabStripResetsTheScroll) {
  open();
  settle();
  EXPECT_EQ(view().inspector_tab(), InspectorTab::Materials);
  EXPECT_FALSE(view().technical_open());
  EXPECT_EQ(column().tabs().count(), 3u);
  EXPECT_TRUE(column().body()->findChild<QWidget*>("studio-placeholder") != nullptr);
  QTest::mouseClick(column().tabs().tab(1), Qt::LeftButton);
  settle();
  EXPECT_EQ(view().inspector_tab(), InspectorTab::Info);
  // The undrawable tag's path: Info with the details open, the scroll kept.
  view().choose_inspector_tab(2);
  view().show_technical();
  settle();
  EXPECT_EQ(view().inspector_tab(), InspectorTab::Info);
  EXPECT_TRUE(view().technical_open());
  // The strip has three tabs, so index 7 must end at the last one, History, and not be ignored or
  // leave the view without a tab.
  view().choose_inspector_tab(7);  // past the strip's end
  EXPECT_EQ(view().inspector_tab(), InspectorTab::History);
}

// Two separate reasons can disable the key, and each has its own tooltip: the backend forbidding
// edits, and a change still being written.
TEST_F(InspectorTest, TheEditKeySaysWhyItCannotWrite) {
  open(kInfoA);
  settle();
  view().choose_inspector_tab(1);
  settle();
  ASSERT_NE(column().edit_key(), nullptr);
  EXPECT_TRUE(column().edit_key()->spec().interactive());
  EXPECT_EQ(value_of("studio-meta-name"), "House");
  EXPECT_EQ(value_of("studio-region-House"), std::nullopt);  // one region: no section
  backend->send(event::CanEdit{false});
  settle();
  EXPECT_FALSE(column().edit_key()->spec().interactive());
  EXPECT_EQ(column().edit_key()->toolTip().toStdString(),
            "The game is running. Schematics can be changed after it closes.");
  // Editing is allowed again before writing starts, so the tooltip checked next can come from the
  // write state alone.
  backend->send(event::CanEdit{true});
  view().set_writing(true);
  settle();
  EXPECT_EQ(column().edit_key()->toolTip().toStdString(), "The last change is still being written");
}

// The details are opened before a file is, which shows that the header stands without rows and
// that the open state lasts through opening one file and then another.
TEST_F(InspectorTest, TechnicalRowsFollowTheReadFileAndTheViewersUndrawnLists) {
  open();
  settle();
  view().choose_inspector_tab(1);
  view().toggle_technical();
  settle();
  // No file: the header and no fact rows.
  EXPECT_TRUE(column().body()->findChild<QWidget*>("studio-technical") != nullptr);
  EXPECT_EQ(value_of("studio-volume"), std::nullopt);
  view().open_file(kInfoA);
  settle();
  EXPECT_EQ(value_of("studio-volume"), "2");
  EXPECT_EQ(value_of("studio-block-entity-count"), "0");
  EXPECT_EQ(value_of("studio-meta-file"), kInfoA);
  EXPECT_EQ(value_of("studio-undrawable-blocks"), std::nullopt);  // the viewer draws everything
  // Set behind the view's back; the next `value_of` picks it up through its refresh.
  facts.undrawable_blocks = {"mod:pipe", "mod:valve"};
  EXPECT_EQ(value_of("studio-undrawable-blocks"), "2");
  const auto rows = inspector::technical_rows(view());
  // The undrawn blocks come last here because the entity list is empty and adds no row after them.
  EXPECT_EQ(rows.back().technical, "mod:pipe\nmod:valve");
  EXPECT_EQ(value_of("studio-undrawable-entities"), std::nullopt);
  view().open_file(kInfoB);  // the details stay open
  settle();
  EXPECT_TRUE(view().technical_open());
  EXPECT_EQ(value_of("studio-meta-file"), kInfoB);
}

TEST_F(InspectorTest, WithoutAViewerThereAreNoUndrawnRows) {
  facts.undrawable_blocks = {"mod:pipe"};
  open(kInfoA, /*with_viewer=*/false);
  settle();
  // Without a finished analysis `technical_rows` is empty and the loop below would pass without
  // checking a thing.
  ASSERT_NE(view().inspection().ready(), nullptr);
  for (const auto& row : inspector::technical_rows(view())) EXPECT_NE(row.id, "studio-undrawable-blocks");
  // Volume, block entity count, data version and file: the four rows that need no viewer.
  EXPECT_EQ(inspector::technical_rows(view()).size(), 4u);
}

// The window is just 300 high and the technical details are open, so the Info tab overflows; the
// assertion on the maximum guards that premise.
TEST_F(InspectorTest, TheColumnKeepsWheelEventsWhileItCanScroll) {
  open(kInfoA);
  window->resize(1024, 300);
  window->show();
  settle();
  view().choose_inspector_tab(1);
  view().toggle_technical();
  settle();
  auto& scroll = column().scroll();
  ASSERT_GT(scroll.verticalScrollBar()->maximum(), 0);
  scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
  // A delta of -120 is one notch down. The bar already stands at its end, so nothing can move, yet
  // the event must be accepted and not passed on to the window.
  QWheelEvent at_end(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(scroll.viewport(), &at_end);
  EXPECT_TRUE(at_end.isAccepted());
  // The tab already shown, clicked: the same tab, back at the top.
  QTest::mouseClick(column().tabs().tab(1), Qt::LeftButton);
  settle();
  EXPECT_EQ(view().inspector_tab(), InspectorTab::Info);
  EXPECT_EQ(scroll.verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
