/*
 * Checks the map path rule, the choice between several maps and the proposal to link a save,
 * through the free functions and through a real MapPanel. The fixture supplies the view, its
 * contexts and a fake backend. The fixture tests rewrite the links, the dimension or the
 * suggestion in place and read the answer back, so later steps build on the state left by earlier
 * ones.
 */
#include "tervane_ui/world_explorer/xaero.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/world_explorer/marks_test_support.hpp"
#include "tervane_ui/world_explorer/notices.hpp"
#include "tervane_ui/world_explorer/panel.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests assert the optionals they read.
namespace tervane_ui::world_explorer::xaero_test {
namespace {

using marks_testing::dimension_of;
using tervane_plugin_api::map::SourceLink;

SourceLink world_map(std::string path) { return SourceLink{SourceLink::Kind::XaeroWorldMap, std::move(path), 0}; }

class XaeroTest : public marks_testing::MarksFixture {};

// Most cases are near misses that break a single rule: another dimension, a fourth part, a
// trailing slash, a missing "$", a capital letter, an empty world, a missing last part. A bare
// "mw$" passes, because the prefix is all that is asked of the last part.
TEST(XaeroMapPath, OnlyThreePartPathsOfTheDimensionWithAMapFolderCount) {
  struct Case {
    std::string path;
    std::string folder;
    bool offered;
  };
  const std::vector<Case> cases = {
      {"w/DIM-1/mw$a", "DIM-1", true},  {"w/null/mw$a", "DIM-1", false}, {"w/null/mw$a/x", "null", false},
      {"w/null/mw$a/", "null", false},  {"w/null/mw$", "null", true},    {"w/null/mw", "null", false},
      {"w/null/Mw$a", "null", false},   {"/null/mw$a", "null", false},   {"w/null", "null", false},
      {"w/DIM1/mw$end", "DIM1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(xaero_map_path(c.path, c.folder), c.offered) << c.path;
}

// The Overworld has one map link and uses it unasked; the minimap link beside it is not counted as
// a map. The Nether has two and so gives no choice until one is picked.
TEST_F(XaeroTest, OneMapIsUsedAndSeveralWaitForAChoicePerDimension) {
  view.world->links = {world_map("w/null/mw$a"), world_map("w/DIM-1/mw$n"), world_map("w/DIM-1/mw$m"),
                       SourceLink{SourceLink::Kind::XaeroMinimap, "w", 0}};
  EXPECT_EQ(view.xaero_map_choice(), "w/null/mw$a");

  view.world->dimension = dimension_of(Dimension::Kind::Nether);
  EXPECT_EQ(view.xaero_map_choice(), std::nullopt);
  const auto options = xaero_picker_options(view);
  ASSERT_EQ(options.size(), 2U);
  // Options keep the order of the links, so position 1 is "mw$m", the second Nether link.
  EXPECT_EQ(options[1].element_id, "map-xaero-map-option-1");
  EXPECT_EQ(options[1].label, "mw$m");
  pick_xaero_map(view, 1);
  EXPECT_EQ(view.xaero_map_choice(), "w/DIM-1/mw$m");

  view.world->links.push_back(world_map("w/null/mw$b"));
  view.world->dimension = {};
  EXPECT_EQ(view.xaero_map_choice(), std::nullopt);  // the Nether's pick is not the Overworld's
  // A custom dimension named "null" must not be given the Overworld's maps, whose folder has that
  // same name.
  view.world->dimension = Dimension{.kind = Dimension::Kind::Custom, .custom = "null"};
  EXPECT_TRUE(view.xaero_map_ids().empty());

  // A pick whose map folder went away is ignored.
  view.world->dimension = dimension_of(Dimension::Kind::Nether);
  // The pick was "mw$m"; two other maps remain, so there is neither a valid pick nor a single map
  // to fall back on.
  view.world->links = {world_map("w/DIM-1/mw$n"), world_map("w/DIM-1/mw$o")};
  EXPECT_EQ(view.xaero_map_choice(), std::nullopt);
}

// The picker lists each map folder as it is named, and the one chosen there is the map shown.
TEST_F(XaeroTest, ThePickerListsFolderNamesAsTheyAreAndChoosesOne) {
  // Qt widgets can take an ampersand for a shortcut mark, so this name shows whether the text
  // comes through whole.
  view.world->links = {world_map("w/null/mw$Tom&Jerry"), world_map("w/null/mw$b")};
  view.providers.base_maps = {
      {"x", tervane_plugin_api::map::BaseMapInfo{.id = "xaero", .title = "map-base-xaero", .dimensions = {}, .levels = {}}}};
  QWidget window;
  // The window owns the panel as its Qt parent and deletes it at the end of the test.
  auto* panel = new MapPanel(view, &window);
  (new QVBoxLayout(&window))->addWidget(panel);
  window.show();
  auto* picker = window.findChild<kit::SearchSelect*>("map-xaero-map");
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisibleTo(&window));
  EXPECT_EQ(picker->spec().items, (std::vector<std::string>{"mw$Tom&Jerry", "mw$b"}));
  EXPECT_EQ(picker->selected(), kit::no_choice);
  EXPECT_EQ(picker->spec().prompt, "Choose map");
  picker->open();
  ASSERT_NE(picker->list(), nullptr);
  ASSERT_EQ(picker->list()->count(), 2);
  EXPECT_EQ(picker->list()->item(0)->text().toStdString(), "mw$Tom&Jerry");
  picker->choose(1);
  EXPECT_EQ(view.xaero_map_choice(), "w/null/mw$b");
  EXPECT_EQ(picker->selected(), 1U);
}

TEST_F(XaeroTest, AnUnlinkedSaveIsOfferedItsMinimapFolderAndTheLinkGoesOut) {
  EXPECT_EQ(xaero_link_suggestion(view), std::nullopt);
  view.contexts.front().xaero_suggestion = "w-minimap";
  const auto suggestion = xaero_link_suggestion(view);
  ASSERT_TRUE(suggestion.has_value());
  EXPECT_EQ(*suggestion, std::pair(std::string("w"), std::string("w-minimap")));
  EXPECT_EQ(xaero_suggestion(view), "w-minimap");
  accept_xaero_link(view);
  const auto links = sent<command::LinkXaero>();
  ASSERT_EQ(links.size(), 1U);
  EXPECT_EQ(links[0].world, "w");
  EXPECT_EQ(links[0].folder, "w-minimap");

  // The prompt shows the folder name as it is, never as markup.
  view.contexts.front().xaero_suggestion = "<b>w</b>";
  QWidget window;
  auto* panel = new MapPanel(view, &window);
  (new QVBoxLayout(&window))->addWidget(panel);
  window.show();
  panel->toggle_notices();
  auto* prompt = panel->notices_popover()->findChild<QLabel*>("map-xaero-suggestion");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->textFormat(), Qt::PlainText);
  EXPECT_EQ(prompt->text().toStdString(), "Found Xaero's Minimap data with the same name: <b>w</b>");

  // Only a save gets a suggestion.
  auto server = *view.world;
  server.world = WorldId{WorldId::Server{"game", "play.example"}};
  view.world = server;
  // The context is changed along with the world, so that the missing suggestion comes from the
  // world not being a save and not from a failed match.
  view.contexts.front().context = server;
  EXPECT_EQ(xaero_link_suggestion(view), std::nullopt);
  backend->close();
  accept_xaero_link(view);  // nothing to send, nothing breaks
}

}  // namespace
}  // namespace tervane_ui::world_explorer::xaero_test
// NOLINTEND(bugprone-unchecked-optional-access)
