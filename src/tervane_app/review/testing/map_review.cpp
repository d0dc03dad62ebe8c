/*
 * Drives the real launcher window through the world map and saves a picture at each stop.
 * write_map makes or reuses the sample game, opens its map tab, and then works on the map's view
 * directly: layers, a selected waypoint, and the map in its own window. Each stop first polls for
 * a state and then lets the window settle before grabbing it. The steps build on each other, so
 * what one opens is closed again before the next.
 */
#include "tervane_app/review/testing/map_review.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "tervane_app/review/testing/wait.hpp"
#include "tervane_app/startup.hpp"
#include "tervane_app/testing/map_game.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_ui/features/game/plugins/host_views.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/shell/game_host.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/panel.hpp"
#include "tervane_ui/world_explorer/window.hpp"

namespace tervane_app::review {
namespace {

namespace we = tervane_ui::world_explorer;

void map_settle(int milliseconds) {
  // The condition is never true, so the wait runs for its full time.
  wait_until([] { return false; }, milliseconds);
}

bool map_save(const QPixmap& picture, const std::filesystem::path& file) {
  if (!picture.save(QString::fromStdString(file.string()))) {
    std::fprintf(stderr, "could not write %s\n", file.string().c_str());
    return false;
  }
  std::printf("%s\n", file.string().c_str());
  return true;
}

// Every tile the view wants has come back.
bool map_answered(we::MapView& view) {
  view.refresh();
  // all_of is true for an empty list, so a view that wants no tiles yet must be ruled out first. A
  // failed tile counts as answered, so one that cannot load does not hold up the wait.
  return view.world.has_value() && !view.wanted.empty() && std::ranges::all_of(view.wanted, [&](const auto& key) {
           return view.loaded.contains(key) || view.failures.contains(key);
         });
}

}  // namespace

bool write_map(startup::Program& program, const std::filesystem::path& out, const std::string& tone) {
  auto& shell = program.shell();
  auto& service = *shell.worker().service;
  // Kept between calls, so a second tone shows the same game instead of making another. It is set
  // only once the save has been written, so after a failure the next call starts with a new game.
  static std::optional<std::string> made;
  if (!made) {
    auto created = service.instance_library().create_instance("Snowy valley", "1.21.4",
                                                              tervane_core::instances::Loader::Vanilla, {});
    if (!created || !testing::write_map_game(service, created->id)) {
      std::fprintf(stderr, "could not make the map's game\n");
      return false;
    }
    made = created->id;
  }
  const std::string& id = *made;
  QWidget& window = program.window();
  shell.open_game(id, std::nullopt, &window);
  auto* page = shell.game_page(id);
  if (page == nullptr) return false;
  auto& game = page->view();
  if (!wait_until([&] { return !game.plugin_tabs().empty(); }, 15000)) {
    std::fprintf(stderr, "the game lists no plug-in tab\n");
    return false;
  }
  game.open_plugin("tervane.world-explorer", &window);
  we::MapView* view = nullptr;
  // view is set as soon as the map exists, even if its tiles are still out when the time ends. The
  // check below therefore fails only when no map was found.
  wait_until([&] {
    const auto* shown = game.plugin_page("tervane.world-explorer");
    if (shown == nullptr || shown->ready() == nullptr || shown->ready()->maps.empty()) return false;
    view = tervane_ui::features::game::plugins::map_model(*shown->ready()->maps[0]);
    return view != nullptr && map_answered(*view);
  });
  if (view == nullptr) {
    std::fprintf(stderr, "the Map tab shows no map\n");
    return false;
  }
  map_settle(600);
  bool ok = map_save(window.grab(), out / (tone + "-map-tab.png"));

  auto* panel = window.findChild<we::MapPanel*>();
  if (panel != nullptr) {
    panel->toggle_layers();
    map_settle(300);
    // Unlike &&, this still saves the picture when an earlier one failed, and ok remembers the
    // failure.
    ok &= map_save(window.grab(), out / (tone + "-map-layers.png"));
    panel->toggle_layers();
  }

  // The Home waypoint's card.
  view->objects.layers.insert("xaero.waypoints");
  // A copy, so the selection below does not depend on pointers into objects that refresh_objects
  // works on.
  std::optional<we::MapObject> home;
  wait_until(
      [&] {
        view->refresh_objects();
        for (const auto* object : view->objects.visible(view->view_area())) {
          if (object->name == "Home") home = *object;
        }
        return home.has_value();
      },
      15000);
  if (home) {
    view->selected = *home;
    // selected is a plain field, so the signal has to be sent by hand, both here and after the
    // reset that takes the card away.
    emit view->changed();
    map_settle(400);
    ok &= map_save(window.grab(), out / (tone + "-map-card.png"));
    view->selected.reset();
    emit view->changed();
  } else {
    std::fprintf(stderr, "the Home waypoint never showed\n");
    ok = false;
  }

  const auto windows = [] {
    std::vector<we::MapWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // Hidden windows are also among the top-level widgets, so one closed by an earlier call must
      // not be taken for the new one.
      if (auto* map = qobject_cast<we::MapWindow*>(widget); map != nullptr && map->isVisible()) found.push_back(map);
    }
    return found;
  };
  view->pop_out_clicked();
  if (!wait_until([&] { return !windows().empty(); }, 15000)) {
    std::fprintf(stderr, "the map did not pop out\n");
    return false;
  }
  auto* popped = windows().front();
  // The window has a view of its own, whose tiles are waited for separately from the tab's.
  wait_until([&] { return map_answered(popped->view()); });
  map_settle(600);
  ok &= map_save(popped->grab(), out / (tone + "-map-window.png"));
  popped->close();
  map_settle(200);
  return ok;
}

}  // namespace tervane_app::review
