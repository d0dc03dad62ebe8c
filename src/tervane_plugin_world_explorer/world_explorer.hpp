// The built-in world explorer plug-in: base maps and overlays for every game's Map tab. This
// part draws the seed base map and answers the seed-predicted layers (structures, landmarks,
// underground); where the generator cannot predict, tiles carry the notice
// "map-version-unsupported" and layers are empty, which the host never counts as failures.
//
//   auto plugin = std::make_shared<WorldExplorer>();   // this build's generator
//   auto tile = plugin->tile(host, request);             // Image, Empty or a plug-in error
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_plugin_api/view.hpp"
#include "tervane_plugin_world_explorer/landmarks.hpp"
#include "tervane_plugin_world_explorer/seed_generator.hpp"
#include "tervane_plugin_world_explorer/structures.hpp"
#include "tervane_plugin_world_explorer/xaero/overlay.hpp"

namespace tervane_plugin_world_explorer::world_explorer {

using namespace tervane_plugin_api::map;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::Manifest;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::uint8_t deepest_level = 4;
inline constexpr std::int32_t tile_border = 8'388'608;  // tile columns and rows lie in -border..border-1

// Which module answers a tile.
enum class BaseRoute : std::uint8_t { Xaero, Save, Seed, Invalid };
BaseRoute base_route(const TileRequest& request);
// Which module answers a layer's objects; structures take every id no other module claims.
enum class LayerRoute : std::uint8_t { Landmarks, SavePositions, XaeroWaypoints, Underground, Structures };
LayerRoute layer_route(std::string_view layer);

// One seed tile: 256 × 256 biome colours at the tile's own scale.
PluginResult<TileReply> seed_tile(const seed_generator::SeedGenerator& generator, HostContext& host,
                                  const TileRequest& request);

// Its tab is the game page's Map: the page fills it with its own map view, so the tab's view only
// names the map and its actions change nothing.
class WorldExplorer final : public tervane_plugin_api::plugin::Plugin,
                            public BaseMapProvider,
                            public OverlayProvider,
                            public tervane_plugin_api::view::InstanceTab {
 public:
  explicit WorldExplorer(std::shared_ptr<const seed_generator::SeedGenerator> generator = seed_generator::cubiomes());
  // With the waypoint cache's clock, for tests.
  WorldExplorer(std::shared_ptr<const seed_generator::SeedGenerator> generator,
                xaero::overlay::RecentWaypoints::Clock clock);

  const BaseMapProvider* base_map_provider() const override { return this; }
  const OverlayProvider* overlay_provider() const override { return this; }
  const tervane_plugin_api::view::InstanceTab* instance_tab() const override { return this; }
  Manifest manifest() const override;

  std::vector<BaseMapInfo> base_maps() const override;
  PluginResult<TileReply> tile(HostContext& host, const TileRequest& request) const override;
  PluginResult<std::optional<std::vector<std::string>>> sources(HostContext& host,
                                                                const TileRequest& request) const override;

  std::vector<OverlayInfo> overlays() const override;
  std::vector<OverlayInfo> overlays_for(const WorldContext& context) const override;
  PluginResult<std::vector<MapObject>> objects(HostContext& host, const OverlayRequest& request) const override;
  PluginResult<> apply(HostContext& host, const ObjectEdit& edit) const override;

  tervane_plugin_api::plugin::Words title() const override;
  bool appears(const tervane_plugin_api::analysis::GameFacts& facts, HostContext& host) const override;
  PluginResult<tervane_plugin_api::view::View> view(HostContext& host, const tervane_json::Value& state) const override;
  PluginResult<tervane_plugin_api::view::Update> update(HostContext& host, const tervane_json::Value& state,
                                                        std::string_view action) const override;

 private:
  std::shared_ptr<const seed_generator::SeedGenerator> generator_;
  // Shared by every call of the process's one plug-in; each guards itself.
  std::unique_ptr<structures::StrongholdCache> strongholds_;
  std::unique_ptr<landmarks::SpawnCache> spawns_;
  std::unique_ptr<xaero::overlay::RecentWaypoints> waypoints_;
};

}  // namespace tervane_plugin_world_explorer::world_explorer
