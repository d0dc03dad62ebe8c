/*
 * Opens tool windows over the shared test game and checks them through the list of entries, Qt's
 * top-level widgets, the log and the toasts. Closing a window and running an action both finish
 * later, so the tests pump the event loop until the expected state shows. The last test goes
 * through the Game controller instead of calling the open functions directly.
 */
#include "tervane_ui/features/game/plugins/windows.hpp"

#include <QApplication>
#include <chrono>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/features/game/plugins/plugin_test_support.hpp"
#include "tervane_ui/kit/overlay.hpp"

namespace tervane_ui::features::game::plugins::windows_test {
namespace {

using namespace std::chrono_literals;
using testing_support::PluginGame;

// The top-level windows of a kind that are open now.
template <class W>
std::vector<W*> open_windows() {
  // Visibility is tested because Qt also lists top-level widgets that are hidden or not shown yet.
  std::vector<W*> out;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<W*>(widget); window != nullptr && window->isVisible()) out.push_back(window);
  }
  return out;
}

// The studio hooks are replaced by empty ones; open_studio_window still adds its own on_open and
// on_action, so requests and actions keep their route to the plug-in.
class ToolWindows : public PluginGame {
 protected:
  void SetUp() override {
    PluginGame::SetUp();
    // No 3D viewers: these tests open no file.
    work.windows->studio_hooks = [] { return schematic_studio::StudioWindowHooks{}; };
  }
  void TearDown() override {
    // Collected first, deleted after: deleting one widget can take others with it, and their
    // QPointers then give null, which delete ignores. Widgets with a parent are left to that
    // parent.
    std::vector<QPointer<QWidget>> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->parentWidget() == nullptr) open.emplace_back(widget);
    }
    for (const auto& widget : open) delete widget.data();
    PluginGame::TearDown();
  }

  std::vector<StudioWindowEntry>& entries() const { return work.studios->entries; }
};

TEST_F(ToolWindows, OneStudioWindowPerGameAndFolder) {
  open_studio_window(work, id, "test.tab", "schematics", std::nullopt);
  ASSERT_EQ(entries().size(), 1U);
  auto* first = qobject_cast<schematic_studio::StudioWindow*>(entries()[0].window.data());
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->size(), studio_size);
  EXPECT_EQ(first->minimumSize(), studio_minimum);

  // Again, with a file and another plug-in: the same window selects the file.
  open_studio_window(work, id, "other.plugin", "schematics", "castles/Tower.litematic");
  ASSERT_EQ(entries().size(), 1U);
  const auto& view = first->view();
  // The file may still be waiting or already be open at this moment; either shows that the choice
  // reached the view.
  EXPECT_TRUE(view.wanted() == "castles/Tower.litematic" || view.opened() == "castles/Tower.litematic");
  EXPECT_EQ(open_windows<schematic_studio::StudioWindow>().size(), 1U);

  // Another folder, or the same folder of another game: windows of their own.
  open_studio_window(work, id, "test.tab", "other", std::nullopt);
  open_studio_window(work, "another-game", "test.tab", "schematics", std::nullopt);
  EXPECT_EQ(entries().size(), 3U);
  EXPECT_EQ(open_windows<schematic_studio::StudioWindow>().size(), 3U);
}

TEST_F(ToolWindows, AClosedStudioWindowLeavesTheListAtTheNextRequest) {
  open_studio_window(work, id, "test.tab", "schematics", std::nullopt);
  ASSERT_EQ(entries().size(), 1U);
  // A copy of the pointer, since the entry itself is erased by a later request.
  QPointer<QWidget> window = entries()[0].window;
  window->close();
  // WA_DeleteOnClose deletes through the event loop, so the pointer turns null only after some
  // pumping.
  ASSERT_TRUE(testing::pump_until([&] { return window.isNull(); }));
  EXPECT_TRUE(work.studios->of_game(id).empty());
  open_studio_window(work, id, "test.tab", "schematics", std::nullopt);
  // The dead entry is erased before the new one is added; otherwise two would be listed.
  ASSERT_EQ(entries().size(), 1U);
  EXPECT_TRUE(entries()[0].window);
  EXPECT_TRUE(entries()[0].view);
}

TEST_F(ToolWindows, EveryPopOutOpensAMapWindowAndOnlyStudiosTakeTheStoredSize) {
  // Above the studio's minimum of 720 × 480, so it is taken unchanged. The maps below still open
  // at 1080 × 720.
  work.windows->size = QSize(900, 600);
  pop_out_map(work, id, world_explorer::MapHandoff{});
  pop_out_map(work, id, world_explorer::MapHandoff{});
  const auto maps = open_windows<world_explorer::MapWindow>();
  ASSERT_EQ(maps.size(), 2U);
  EXPECT_EQ(maps[0]->size(), map_size);
  EXPECT_EQ(maps[0]->minimumSize(), map_minimum);
  EXPECT_TRUE(entries().empty());

  open_studio_window(work, id, "test.tab", "schematics", std::nullopt);
  ASSERT_EQ(entries().size(), 1U);
  EXPECT_EQ(entries()[0].window->size(), QSize(900, 600));
}

TEST_F(ToolWindows, AWindowThatCannotBeMadeIsLoggedAndNotListed) {
  std::ostringstream out;
  // windows_log() finds its logger by name, so one that writes to a string can take its place. The
  // name has to be free before it is registered again.
  spdlog::drop(std::string(log_target));
  auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
  sink->set_pattern("%l|%n|%v");
  spdlog::register_logger(std::make_shared<spdlog::logger>(std::string(log_target), sink));
  work.windows->create = [](QWidget&) -> std::expected<void, std::string> { return std::unexpected("no display"); };

  open_studio_window(work, id, "test.tab", "schematics", std::nullopt);
  pop_out_map(work, id, world_explorer::MapHandoff{});
  spdlog::get(std::string(log_target))->flush();
  // The sink refers to the local stream, so the logger must leave the registry before the test
  // returns. The next windows_log() call makes a new clone.
  spdlog::drop(std::string(log_target));
  EXPECT_TRUE(entries().empty());
  EXPECT_TRUE(open_windows<schematic_studio::StudioWindow>().empty());
  EXPECT_TRUE(open_windows<world_explorer::MapWindow>().empty());
  EXPECT_EQ(out.str(),
            "error|tervane_ui::features::game::plugins|could not open the studio window: no display\n"
            "error|tervane_ui::features::game::plugins|could not open the map window: no display\n");
  EXPECT_TRUE(toast::posted().toasts().empty());
}

TEST_F(ToolWindows, AStudioWindowsActionsReachThePluginAsTheyAreAndToastInTheWindow) {
  open_studio_window(work, id, "test.tab", "schematics", std::nullopt);
  ASSERT_EQ(entries().size(), 1U);
  auto* window = qobject_cast<schematic_studio::StudioWindow*>(entries()[0].window.data());
  window->view().act({schematic_studio::StudioAction::Kind::ExportCsv, "castles/my tower.litematic"});
  window->view().act({schematic_studio::StudioAction::Kind::Reveal, "a/b c.litematic"});
  // The actions arrive from the worker's side, hence the lock around each look at the list.
  ASSERT_TRUE(testing::pump_until([&] {
    std::lock_guard guard(tab->lock);
    return tab->actions.size() == 2;
  }));
  {
    std::lock_guard guard(tab->lock);
    // The two actions may arrive in either order; sorting puts "export" ahead of "reveal" for the
    // comparison.
    std::ranges::sort(tab->actions);
    EXPECT_EQ(tab->actions, (std::vector<std::string>{"export:castles/my tower.litematic", "reveal:a/b c.litematic"}));
  }
  // The notices show in the studio's window, not the main window's.
  ASSERT_TRUE(testing::pump_until([&] {
    auto* root = kit::OverlayRoot::of(window);
    return root != nullptr && root->notifications().size() == 2;
  }));
  EXPECT_TRUE(toast::posted().toasts().empty());
}

TEST_F(ToolWindows, TheGameControllerReachesTheOpenStudiosOfOneGame) {
  Game idle;
  idle.open_studio(id, "test.tab", "schematics", std::nullopt);  // without a worker: nothing
  EXPECT_TRUE(idle.studios().entries.empty());

  Game controller;
  controller.set_worker(work.worker);
  // Hands over the fixture's settings, so the controller's studios are built with the empty hooks
  // too.
  controller.set_windows(*work.windows);
  controller.open_studio(id, "test.tab", "schematics", std::nullopt);
  controller.open_studio("another-game", "test.tab", "schematics", std::nullopt);
  auto& opened = controller.studios().entries;
  ASSERT_EQ(opened.size(), 2U);
  // No file is read yet: the choice waits in the view for its analysis.
  controller.studios_choose(id, "minecraft:stone");
  controller.studios_dialog(id, "convert");
  EXPECT_EQ(opened[0].view->pending_choice(), "minecraft:stone");
  EXPECT_EQ(opened[0].view->wanted_dialog(), "convert");
  EXPECT_FALSE(opened[1].view->pending_choice());
  EXPECT_FALSE(opened[1].view->wanted_dialog());
  // A name that is no dialog clears the earlier "convert" instead of leaving it in place.
  controller.studios_dialog(id, "nonsense");
  EXPECT_FALSE(opened[0].view->wanted_dialog());

  // A closed window is skipped, and stays listed until the next request.
  QPointer<QWidget> window = opened[0].window;
  window->close();
  ASSERT_TRUE(testing::pump_until([&] { return window.isNull(); }));
  controller.studios_choose(id, "minecraft:dirt");
  controller.game_changed(id, false);
  EXPECT_FALSE(opened[1].view->pending_choice());
  // Only open_studio_window erases dead entries; of_game merely passes over them, so the count
  // stays at two.
  EXPECT_EQ(opened.size(), 2U);
}

}  // namespace
}  // namespace tervane_ui::features::game::plugins::windows_test
