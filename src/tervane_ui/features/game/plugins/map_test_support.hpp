// For the map back end's tests and benchmark: a map plug-in with one seed base map and one
// overlay whose draws and edits a test can hold, a seed world's tile request and a marker.
//
//   auto fake = std::make_shared<FakeMap>();           // registered with the service's plug-ins
//   fake->tile_gate = release.get_future().share();    // draws wait until the test lets them go
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_ui/world_explorer/messages.hpp"

namespace tervane_ui::features::game::plugins::map_testing {

using namespace tervane_plugin_api::map;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::Manifest;
using tervane_plugin_api::plugin::Permission;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;

// One object is the plug-in and both of its providers, so the service's calls and the test's gates
// meet in the same place. The interface methods are const and may run on several threads at once,
// hence the mutable, locked or atomic counters.
class FakeMap final : public tervane_plugin_api::plugin::Plugin, public BaseMapProvider, public OverlayProvider {
 public:
  static constexpr std::string_view plugin_id = "test.map";

  Manifest manifest() const override {
    Manifest out;
    out.id = std::string(plugin_id);
    out.enabled_by_default = true;
    out.permissions.push_back(Permission{Permission::ReadFiles{""}});
    return out;
  }
  const BaseMapProvider* base_map_provider() const override { return this; }
  const OverlayProvider* overlay_provider() const override { return this; }

  std::vector<BaseMapInfo> base_maps() const override {
    // The id and the level match the key that `seed_tile` builds; change them together.
    return {BaseMapInfo{.id = "seed", .title = "map-base-seed", .dimensions = {Dimension{}}, .levels = {0}}};
  }
  std::vector<OverlayInfo> overlays() const override {
    OverlayInfo pins;
    pins.id = "pins";
    pins.title = "map-layer-pins";
    pins.dimensions = {Dimension{}};
    return {pins};
  }
  // Seed tiles: no files, so a tile drawn once is kept in the shared seed cache.
  PluginResult<std::optional<std::vector<std::string>>> sources(HostContext&, const TileRequest&) const override {
    return std::nullopt;
  }
  PluginResult<TileReply> tile(HostContext&, const TileRequest& request) const override {
    {
      // The lock is let go before the gate is waited on. Held longer, it would block
      // `wait_drawing` and the other draws until the gate opened.
      std::lock_guard guard(lock_);
      ++drawing_;
    }
    drew_.notify_all();
    // Without a gate the future is not valid and the draw goes straight on. The limit ends a draw
    // whose gate is not opened.
    if (tile_gate.valid()) (void)tile_gate.wait_for(std::chrono::seconds(20));
    ImageData image{256, 256, std::vector<std::uint8_t>(256 * 256 * 4, 255)};
    // Marks the tile with the low 8 bits of its x in the first byte: x = 5 gives 5, x = 999 gives
    // 231.
    image.rgba[0] = static_cast<std::uint8_t>(request.key.x);
    return TileReply{TileReply::Image{std::move(image)}};
  }
  PluginResult<std::vector<MapObject>> objects(HostContext&, const OverlayRequest& request) const override {
    MapObject pin;
    pin.world = request.context.world;
    pin.dimension = request.context.dimension;
    pin.id = "pins:1";
    pin.kind.value = MapObjectKind::Point{MapPoint{1, 2}, no_icon};
    return std::vector<MapObject>{pin};
  }
  PluginResult<> apply(HostContext&, const ObjectEdit&) const override {
    // Counted before the gate, so a held edit is included. The error is read after it, once the
    // edit is let go.
    ++applied;
    if (apply_gate.valid()) (void)apply_gate.wait_for(std::chrono::seconds(20));
    if (!apply_error.empty()) return std::unexpected(PluginError::invalid(apply_error));
    return {};
  }

  // Whether `count` draws have begun within 20 s.
  bool wait_drawing(int count) const {
    // The condition is checked before waiting, so draws begun earlier count too. `drawing_` does
    // not go down when a draw ends: it is the total begun, not the number running.
    std::unique_lock guard(lock_);
    return drew_.wait_for(guard, std::chrono::seconds(20), [&] { return drawing_ >= count; });
  }

  // Names the pin that `objects` returns. `apply` does not look at the edit and removes nothing,
  // so it can be sent repeatedly.
  ObjectEdit edit() const {
    ObjectEdit out;
    out.layer = "pins";
    out.action.value = EditAction::Delete{"pins:1"};
    return out;
  }

  // Shared, so that several draws can wait on one gate. Like `apply_gate` and `apply_error` it is
  // read without the lock: set it while no call that reads it is running.
  std::shared_future<void> tile_gate;
  std::shared_future<void> apply_gate;
  std::string apply_error;
  mutable std::atomic<int> applied = 0;

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable drew_;
  mutable int drawing_ = 0;
};

// A level-0 tile of the fake's seed map in a seed world.
inline TileRequest seed_tile(std::int32_t x) {
  TileRequest request;
  // The seed and the version stand in the world's id and again in the context; keep both places
  // equal.
  request.context.world = {WorldId::Seed{7, "1.21"}};
  request.context.seed = 7;
  request.context.game_version = "1.21";
  // Between two calls the keys differ in x alone, so another x is another tile of the same world.
  request.key = {.plugin = std::string(FakeMap::plugin_id),
                 .map = "seed",
                 .world = request.context.world,
                 .dimension = {},
                 .level = 0,
                 .x = x,
                 .z = 0};
  return request;
}

// The name is passed on unchecked, which lets a test send a blank one and see it refused. The id
// is 0 until the store's answer gives the real one.
inline world_explorer::Annotation marker(const WorldContext& world, std::string name) {
  return world_explorer::Annotation{.id = 0,
                                    .world = world.world,
                                    .dimension = world.dimension,
                                    .kind = tervane_core::worlds::map::annotations::AnnotationKind::Marker,
                                    .name = std::move(name),
                                    .color = {1, 2, 3},
                                    .points = {{1.0, 2.0}},
                                    .linked_source = std::nullopt,
                                    .linked_raw_id = std::nullopt};
}

}  // namespace tervane_ui::features::game::plugins::map_testing
