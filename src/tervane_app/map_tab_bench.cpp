// Opening the Map tab of a game with one saved world (nine regions, zoomed to one block a pixel
// once it shows, on a tall page) until its first 20 tiles at that zoom are painted,
// against drawing the same 20 tiles through `Worlds::map_tile` alone, all in flight at once on the
// service's own worker pool as the map's back end spreads them (counter `vs_map_tile`, target at
// most 1.5; above it the benchmark fails). Both start cold: each round makes its game afresh, so
// no tile cache helps either side. The tab runs over the real game controller, service and world
// explorer plug-in, as the shell's page does.
#include <QPointer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_app/testing/map_game.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_plugin_world_explorer/world_explorer.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/features/game/plugins/host_views.hpp"
#include "tervane_ui/features/game/plugins/windows.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/page_widget.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"

namespace tervane_app::map_tab_bench {
namespace {

using Clock = std::chrono::steady_clock;
namespace core = tervane_core::launcher_service;
constexpr std::size_t first_tiles = 20;

struct Game {
  tervane_testkit::TempDir dir;
  std::shared_ptr<core::LauncherService> service;
  std::string id;

  Game() {
    auto options = tervane_ui::testing::offline_options(dir.path() / "data");
    options.workers = {.workers = 4, .max_blocking_threads = 16};
    options.plugins = {std::make_shared<tervane_plugin_world_explorer::world_explorer::WorldExplorer>()};
    service = tervane_ui::testing::open_service(std::move(options));
    if (!service) return;
    auto created =
        service->instance_library().create_instance("Game", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
    if (!created) {
      service.reset();
      return;
    }
    id = created->id;
    // Nine regions: more tiles with pictures than the first view asks for.
    testing::write_map_save(service->layout().game(id), -2, 0);
  }
};

std::vector<tervane_ui::world_explorer::TileKey> painted(const tervane_ui::world_explorer::MapView& view) {
  std::vector<tervane_ui::world_explorer::TileKey> keys;
  for (const auto& [key, tile] : view.loaded) {
    if (tile.image && key.level == 0) keys.push_back(key);
  }
  return keys;
}

// From opening the tab to its 20th painted tile; `keys` gets the tiles painted.
double tab_round(std::vector<tervane_ui::world_explorer::TileKey>& keys) {
  Game game;
  if (!game.service) return -1;
  tervane_ui::features::game::Game controller;
  controller.set_worker(tervane_ui::testing::worker_over(game.service));
  controller.set_windows(tervane_ui::features::game::plugins::GameWindows{});
  QPointer<tervane_ui::instance_detail::InstanceDetailView> page;
  page = new tervane_ui::instance_detail::InstanceDetailView(
      game.id, [&](tervane_ui::instance_detail::InstanceIntent request, QWidget* window) {
        controller.dispatch(game.id, page, std::move(request), window);
      });
  controller.opened(page);
  auto shown = std::make_unique<tervane_ui::instance_detail::InstanceDetailPage>(*page);
  // Tall enough, at one block a pixel, for 20 of the save's tiles to be in sight at once.
  shown->resize(1920, 1600);
  shown->show();
  const auto start = Clock::now();
  tervane_ui::testing::pump_until([&] { return !page->plugin_tabs().empty(); });
  page->open_plugin("tervane.world-explorer", shown.get());
  tervane_ui::world_explorer::MapView* view = nullptr;
  tervane_ui::testing::pump_until([&] {
    const auto* tab = page->plugin_page("tervane.world-explorer");
    if (tab == nullptr || tab->ready() == nullptr || tab->ready()->maps.empty()) return false;
    view = tervane_ui::features::game::plugins::map_model(*tab->ready()->maps[0]);
    // As soon as it shows the save, as a player zooming in would.
    if (view != nullptr && view->world && view->camera.scale != 1) {
      view->camera.scale = 1;
      view->refresh();
    }
    return view != nullptr && painted(*view).size() >= first_tiles;
  }, std::chrono::seconds(120));
  const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (view == nullptr) return -1;
  if (painted(*view).size() < first_tiles) {
    std::fprintf(stderr, "%zu tiles painted, %zu failed, base %zu\n", painted(*view).size(), view->failures.size(),
                 view->base);
  }
  keys = painted(*view);
  keys.resize(std::min(keys.size(), first_tiles));
  shown.reset();
  delete page.data();
  return keys.size() == first_tiles ? took : -1;
}

double direct_round(const std::vector<tervane_ui::world_explorer::TileKey>& keys) {
  Game game;
  if (!game.service) return -1;
  auto contexts = game.service->world_operations().map_contexts(game.id);
  if (!contexts || contexts->empty()) return -1;
  const auto start = Clock::now();
  std::vector<std::future<void>> jobs;
  jobs.reserve(keys.size());
  for (const auto& key : keys) {
    tervane_plugin_api::map::TileRequest request;
    request.context = contexts->front().context;
    request.key = key;
    request.key.world = request.context.world;  // this round's game
    request.size = 256;
    jobs.push_back(game.service->workers().spawn([&game, request = std::move(request)] {
      auto tile = game.service->world_operations().map_tile(game.id, request, {});
      benchmark::DoNotOptimize(tile);
    }));
  }
  for (auto& job : jobs) job.get();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void map_tab_first_tiles(benchmark::State& state) {
  tervane_ui::testing::test_app();
  double tab = 0;
  double direct = 0;
  for (auto _ : state) {
    std::vector<tervane_ui::world_explorer::TileKey> keys;
    const double opened = tab_round(keys);
    const double drawn = direct_round(keys);
    if (opened < 0 || drawn < 0) {
      state.SkipWithError("the map did not paint its first tiles");
      return;
    }
    tab += opened;
    direct += drawn;
  }
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["tab_ms"] = tab / rounds;
  state.counters["map_tile_ms"] = direct / rounds;
  state.counters["vs_map_tile"] = tab / direct;
  std::printf("Map tab, first 20 tiles of one saved world: %.1f ms from opening the tab, %.1f ms through map_tile, "
              "ratio %.3f (at most 1.5)\n",
              tab / rounds, direct / rounds, tab / direct);
  if (tab / direct > 1.5) state.SkipWithError("above its target: the tab's first tiles cost over 1.5 direct draws");
}
BENCHMARK(map_tab_first_tiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tervane_app::map_tab_bench
