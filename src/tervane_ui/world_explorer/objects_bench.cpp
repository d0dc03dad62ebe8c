// One pan step of the map with 8,000 overlay objects stored over 64 cells, all in view: the
// object store's wanted cells, its visible list and the sprites and routes drawn from it, as a
// share of a 16.7 ms frame (counter `frame_percent`, target at most 5). The argument is the step
// in pixels: 32 (an arrow key) stays within the same cells, 128 at 32 blocks a pixel crosses a
// cell border every step.
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tervane_ui/test_app.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"

namespace tervane_ui::world_explorer::objects_bench {
namespace {

using Clock = std::chrono::steady_clock;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::MapObjectKind;

void visible_and_sprites_one_pan(benchmark::State& state) {
  (void)testing::test_app();
  MapView view({}, [](const char*) { return std::optional<std::string>(); });
  view.camera = Camera{.x = 16'384, .z = 16'384, .scale = 32};  // 8 x 8 cells on 1,024 x 1,024 pixels
  view.layout({0, 0, 1024, 1024});
  view.world = WorldContext{};
  view.world->world = WorldId{WorldId::Seed{.seed = 1, .version = "1.21"}};
  tervane_plugin_api::map::OverlayInfo info;
  info.id = "structure.village";
  info.largest_scale = 64;
  view.objects.overlays = {{"tervane.world-explorer", info}};
  view.objects.layers = {"structure.village"};
  view.objects.update(*view.world, view.view_area(), view.camera.scale);
  int serial = 0;
  for (std::int32_t cx = 0; cx < 8; ++cx) {
    for (std::int32_t cz = 0; cz < 8; ++cz) {
      std::vector<MapObject> objects;
      for (int i = 0; i < 125; ++i, ++serial) {
        MapObject object;
        object.id = "structure.village:" + std::to_string(serial);
        object.raw_id = std::to_string(serial);
        object.source = "tervane.world-explorer";
        const int column = i % 11;
        const int row = i / 11;
        const double x = cx * 4096.0 + column * 370.0;
        const double z = cz * 4096.0 + row * 340.0;
        object.kind.value = MapObjectKind::Point{.position = {x, z}, .icon = tervane_plugin_api::map::MapIcon::Village};
        object.order = i % 3;
        objects.push_back(std::move(object));
      }
      view.objects.store(ObjectKey{.overlay = "structure.village",
                                   .world = view.world->world,
                                   .dimension = {},
                                   .x = cx,
                                   .z = cz},
                         std::move(objects));
    }
  }
  Clock::duration spent{};
  std::int64_t steps = 0;
  double direction = 1;
  std::size_t drawn = 0;
  for (auto _ : state) {
    view.camera.pan(direction * static_cast<double>(state.range(0)) * view.camera.scale, 0);
    direction = -direction;
    const auto start = Clock::now();
    view.refresh_objects();
    const auto sprites = view.sprites();
    const auto routes = view.routes();
    spent += Clock::now() - start;
    drawn = sprites.size() + routes.size();
    benchmark::DoNotOptimize(drawn);
    ++steps;
  }
  const double mean_ms = std::chrono::duration<double, std::milli>(spent).count() / static_cast<double>(steps);
  state.counters["frame_percent"] = 100 * mean_ms / 16.7;
  state.counters["visible"] = static_cast<double>(view.objects.visible(view.view_area()).size());
  state.counters["sprites"] = static_cast<double>(drawn);
}
BENCHMARK(visible_and_sprites_one_pan)->Unit(benchmark::kMicrosecond)->Iterations(500)->Arg(32)->Arg(128);

}  // namespace
}  // namespace tervane_ui::world_explorer::objects_bench
