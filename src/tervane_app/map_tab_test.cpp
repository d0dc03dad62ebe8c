// The Map tab through the program's own start-up, shell and built-in plug-ins, on a data folder
// with no way out to the internet: a new game lists the tab, opening it connects the embedded
// map to a back end that paints the save's tiles, the pop-out key opens a map window, and
// closing the page and the window ends both back ends. A game without worlds draws the map of
// a seed typed into the seed form.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_app/startup.hpp"
#include "tervane_app/testing/map_game.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/features/game/plugins/host_views.hpp"
#include "tervane_ui/features/game/plugins/map_connection.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/route.hpp"
#include "tervane_ui/shell/game_host.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/panel.hpp"
#include "tervane_ui/world_explorer/window.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the shown world is asserted first
namespace tervane_app::map_tab_test {
namespace {

namespace plugins = tervane_ui::features::game::plugins;
using tervane_ui::world_explorer::MapView;
using tervane_ui::world_explorer::MapWindow;

constexpr std::string_view explorer_id = "tervane.world-explorer";

class MapTabInTheShell : public ::testing::Test {
 protected:
  void SetUp() override {
    backend::BackendOptions options;
    // Only files: any address the program tried would be refused.
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    auto started = startup::start({{"TERVANE_HOME", (dir_.path() / "data").string()}}, std::move(options));
    ASSERT_TRUE(started);
    program_ = std::make_unique<startup::Program>(app_, std::move(*started));
    ASSERT_TRUE(click("terms-agree"));
    ASSERT_TRUE(pump_until([&] { return overlay().dialog() == nullptr; }));
  }

  void TearDown() override {
    program_.reset();
    std::vector<QPointer<QWidget>> open;
    for (QWidget* widget : QApplication::topLevelWidgets()) open.emplace_back(widget);
    for (const auto& widget : open) delete widget.data();
  }

  tervane_ui::shell::LauncherShell& shell() { return program_->shell(); }
  QWidget& window() { return program_->window(); }
  tervane_core::launcher_service::LauncherService& service() { return *shell().worker().service; }
  tervane_ui::kit::OverlayRoot& overlay() { return *tervane_ui::kit::OverlayRoot::of(&window()); }

  template <class Done>
  static bool pump_until(Done done, int ms = 60000) {
    return tervane_ui::testing::pump_until(std::move(done), std::chrono::milliseconds(ms));
  }

  bool click(const char* id, QWidget* in = nullptr) {
    QWidget* root = in != nullptr ? in : &window();
    const auto find = [&]() -> tervane_ui::key::KeyButton* {
      for (auto* key : root->findChildren<tervane_ui::key::KeyButton*>(QString::fromLatin1(id))) {
        if (key->isVisible() && key->isEnabled() && key->spec().interactive()) return key;
      }
      return nullptr;
    };
    if (!pump_until([&] { return find() != nullptr; })) return false;
    auto* key = find();
    QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
    return true;
  }

  std::string new_game() {
    auto created =
        service().instance_library().create_instance("Game", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
    EXPECT_TRUE(created) << created.error().message();
    return created ? created->id : std::string();
  }

  // The game's page with its Map tab open, and the map it embeds once it is connected.
  MapView* open_map(const std::string& id) {
    shell().open_game(id, std::nullopt, &window());
    auto* page = shell().game_page(id);
    if (page == nullptr) {
      ADD_FAILURE() << "no page";
      return nullptr;
    }
    auto& game = page->view();
    if (!pump_until([&] { return !game.plugin_tabs().empty(); })) {
      ADD_FAILURE() << "no plug-in tabs";
      return nullptr;
    }
    const auto& tabs = game.plugin_tabs();
    const auto map_tab = std::ranges::find_if(tabs, [](const auto& tab) { return tab.plugin_id == explorer_id; });
    if (map_tab == tabs.end()) {
      ADD_FAILURE() << "no Map tab";
      return nullptr;
    }
    EXPECT_EQ(map_tab->title.en, "Map");
    EXPECT_EQ(map_tab->title.zh, "地图");
    game.open_shown(4, &window());  // the plug-ins tab, whose first tab is the only one offered
    MapView* model = nullptr;
    pump_until([&] {
      const auto* shown = game.plugin_page(std::string(explorer_id));
      if (shown == nullptr || shown->ready() == nullptr || shown->ready()->maps.size() != 1) return false;
      model = plugins::map_model(*shown->ready()->maps[0]);
      return model != nullptr && model->connected() && window().findChild<tervane_ui::world_explorer::MapPanel*>();
    });
    if (model == nullptr || !model->connected()) ADD_FAILURE() << "the embedded map was never connected";
    return model;
  }

  static std::size_t painted(const MapView& view) {
    std::size_t drawn = 0;
    for (const auto& [key, tile] : view.loaded) drawn += tile.image ? 1 : 0;
    return drawn;
  }

  static std::vector<MapWindow*> map_windows() {
    std::vector<MapWindow*> maps;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* map = qobject_cast<MapWindow*>(widget); map != nullptr && map->isVisible()) maps.push_back(map);
    }
    return maps;
  }

  QApplication& app_ = tervane_ui::testing::test_app();
  tervane_testkit::TempDir dir_;
  std::unique_ptr<startup::Program> program_;
};

TEST_F(MapTabInTheShell, TheMapTabPaintsTheSavePopsOutAndItsBackEndsEndWithTheirViews) {
  const std::size_t before = plugins::map_back_ends_serving();
  const std::string id = new_game();
  ASSERT_TRUE(testing::write_map_game(service(), id));
  MapView* view = open_map(id);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(plugins::map_back_ends_serving(), before + 1);
  ASSERT_TRUE(pump_until([&] { return view->world.has_value() && painted(*view) >= 4; }));
  EXPECT_TRUE(view->failures.empty());

  ASSERT_TRUE(click("map-pop-out"));
  ASSERT_TRUE(pump_until([] { return map_windows().size() == 1; }));
  QPointer<MapWindow> popped(map_windows()[0]);
  auto& own = popped->view();
  EXPECT_EQ(own.camera.scale, view->camera.scale);
  EXPECT_EQ(own.base, view->base);
  ASSERT_TRUE(pump_until([&] { return own.world.has_value() && painted(own) >= 1; }));
  EXPECT_EQ(own.world->world, view->world->world);
  EXPECT_EQ(plugins::map_back_ends_serving(), before + 2);

  // The page goes, then the window: each takes its back end with it.
  shell().navigation().select_route(tervane_ui::route::Route::Library);
  shell().forget_instance(id);
  // What the program's event loop does between turns: widgets let go later are deleted.
  const auto deleted = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
  ASSERT_TRUE(pump_until([&] {
    deleted();
    return shell().game_page(id) == nullptr && plugins::map_back_ends_serving() == before + 1;
  }));
  popped->close();
  ASSERT_TRUE(pump_until([&] {
    deleted();
    return popped.isNull() && plugins::map_back_ends_serving() == before;
  }));
}

TEST_F(MapTabInTheShell, AGameWithoutWorldsDrawsTheSeedTypedIntoTheForm) {
  const std::string id = new_game();
  MapView* view = open_map(id);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(pump_until([&] { return view->seed_form.has_value() && view->providers.base_maps.size() >= 1; }));
  EXPECT_FALSE(view->world.has_value());
  EXPECT_TRUE(view->seed_form->choices.empty());

  QLineEdit* seed = nullptr;
  ASSERT_TRUE(pump_until([&] {
    seed = window().findChild<QLineEdit*>("map-seed-input");
    return seed != nullptr && seed->isVisible();
  }));
  QTest::keyClicks(seed, "12345");
  QTest::keyClick(seed, Qt::Key_Return);
  ASSERT_TRUE(pump_until([&] { return view->world.has_value() && view->world->seed == 12345; }));
  EXPECT_EQ(view->world->game_version, "26.3");
  // Every wanted tile is answered: the generator's picture, or its own notice where it cannot.
  ASSERT_TRUE(pump_until([&] {
    view->refresh();
    return !view->wanted.empty() && std::ranges::all_of(view->wanted, [&](const auto& key) {
      return view->loaded.contains(key) || view->failures.contains(key);
    });
  }));
  for (const auto& [key, failure] : view->failures) {
    EXPECT_EQ(key.map, "seed");
    EXPECT_TRUE(failure.message.starts_with("map-")) << failure.message;  // a notice, never a fault
  }
}

}  // namespace
}  // namespace tervane_app::map_tab_test
// NOLINTEND(bugprone-unchecked-optional-access)
