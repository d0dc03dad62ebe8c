/*
 * Sends each call on the plug-in to the module that answers it, and draws the seed map's tiles
 * itself. Tiles and their sources are sorted by base_route, overlay objects by layer_route.
 * WorldExplorer holds the generator and the stronghold, spawn and waypoint caches, and lends them
 * to the modules by reference. The manifest, base maps and overlays describe the plug-in as a
 * whole, while overlays_for narrows the layers to one world.
 */
#include "tervane_plugin_world_explorer/world_explorer.hpp"

#include "tervane_plugin_world_explorer/answers.hpp"
#include "tervane_plugin_world_explorer/save/positions.hpp"
#include "tervane_plugin_world_explorer/save/saved_world.hpp"
#include "tervane_plugin_world_explorer/xaero/world_map.hpp"
#include "tervane_plugin_world_explorer/underground.hpp"
#include "tervane_plugin_world_explorer/xaero/edit.hpp"

namespace tervane_plugin_world_explorer::world_explorer {
namespace {

using seed_generator::GeneratorError;
using tervane_plugin_api::plugin::Permission;
using tervane_plugin_api::plugin::Words;

constexpr std::string_view xaero_pinned = "xaero@";
constexpr std::int64_t first_block = -30'000'000;
constexpr std::int64_t last_block = 29'999'999;
constexpr std::uint8_t grey = 128;
constexpr std::uint8_t opaque = 255;

// The key and the context both name a world and dimension. seed_tile takes its seed and dimension
// from the context and its position from the key, so if they differed, one world's picture would
// be returned under another's key.
bool matches(const TileRequest& request) {
  return request.key.plugin == answers::plugin_id && request.size == tile_size &&
         request.key.world == request.context.world && request.key.dimension == request.context.dimension;
}

std::vector<Dimension> vanilla_dimensions() {
  return {Dimension{Dimension::Kind::Overworld, {}}, Dimension{Dimension::Kind::Nether, {}},
          Dimension{Dimension::Kind::End, {}}};
}

// Wraps a plain list in the optional that sources returns, and passes an error on unchanged.
template <class T>
PluginResult<std::optional<T>> listed(PluginResult<T> list) {
  if (!list) return std::unexpected(list.error());
  return std::optional<T>(std::move(*list));
}

}  // namespace

// Xaero maps are recognised before the key is compared with its context, so that check does not
// apply to them here. A pinned map needs something after the prefix: a bare "xaero@" falls through
// and ends as Invalid.
BaseRoute base_route(const TileRequest& request) {
  const auto& map = request.key.map;
  if (map == "xaero" || (map.size() > xaero_pinned.size() && map.starts_with(xaero_pinned))) return BaseRoute::Xaero;
  if (!matches(request)) return BaseRoute::Invalid;
  if (map == "save") return BaseRoute::Save;
  if (map == "seed") return BaseRoute::Seed;
  return BaseRoute::Invalid;
}

// Layers not named here go to Structures, so an unknown id is left for that module to answer. A
// new layer of another module needs its own branch before the last return.
LayerRoute layer_route(std::string_view layer) {
  if (layer == "world.spawn" || layer == "world.slime") return LayerRoute::Landmarks;
  if (layer == "save.positions") return LayerRoute::SavePositions;
  if (layer == "xaero.waypoints") return LayerRoute::XaeroWaypoints;
  for (const auto& row : underground::rows()) {
    if (row.id == layer) return LayerRoute::Underground;
  }
  return LayerRoute::Structures;
}

// Runs its checks from cheap to costly and asks the generator last. Empty means there is nothing
// to draw at this place; an error means the request or the generation failed.
PluginResult<TileReply> seed_tile(const seed_generator::SeedGenerator& generator, HostContext& host,
                                  const TileRequest& request) {
  const auto& context = request.context;
  // Checked before the version: a world without a seed has nothing to predict in any version.
  if (!context.seed) return TileReply{TileReply::Empty{}};
  auto version = answers::world_version(context);
  if (!version) return std::unexpected(version.error());
  const auto dimension = answers::dimension_number(context.dimension);
  if (!dimension) return TileReply{TileReply::Empty{}};
  const auto& key = request.key;
  if (key.level > deepest_level) return std::unexpected(answers::failure("invalid LOD"));
  // The range is half-open: -tile_border is the first valid index and tile_border is already
  // outside. This also bounds the indexes before they are multiplied in 32 bits below.
  if (key.x < -tile_border || key.x >= tile_border || key.z < -tile_border || key.z >= tile_border)
    return std::unexpected(answers::failure("tile outside border"));

  // Blocks per pixel, four times as many at each level: 1, 4, 16, 64 and 256 for levels 0 to 4.
  const std::int32_t scale = 1 << (2 * key.level);
  const std::int64_t span = std::int64_t{tile_size} * scale;
  // A tile that reaches past the world's edge on either axis is left empty as a whole, not cut.
  // The products are taken in 64 bits.
  for (const std::int64_t at : {std::int64_t{key.x}, std::int64_t{key.z}}) {
    if (at * span < first_block || (at + 1) * span > last_block) return TileReply{TileReply::Empty{}};
  }

  TileReply::Image image;
  image.image.width = tile_size;
  image.image.height = tile_size;
  image.image.rgba.reserve(std::size_t{tile_size} * tile_size * 4);
  // The corner is counted in pixels of this scale, not in blocks: with 256-pixel tiles, x = 3 at
  // level 1 gives 768, which is block 3072.
  const seed_generator::BiomeArea area{scale, key.x * static_cast<std::int32_t>(tile_size),
                                       key.z * static_cast<std::int32_t>(tile_size),
                                       static_cast<std::int32_t>(tile_size), static_cast<std::int32_t>(tile_size)};
  auto biomes =
      generator.biomes(*version, static_cast<std::uint64_t>(*context.seed), *dimension, area, answers::cancel_of(host));
  if (!biomes) {
    switch (biomes.error()) {
      case GeneratorError::Cancelled: return std::unexpected(answers::cancelled());
      case GeneratorError::Unsupported:
        // This generator cannot draw biomes here: a notice for the user, never a counted failure.
        return std::unexpected(answers::notice(answers::version_unsupported));
      case GeneratorError::Invalid:
      case GeneratorError::Failed: break;
    }
    return std::unexpected(answers::failure("biome generation failed"));
  }
  // One id becomes one pixel, so a list of another length would give an image that does not match
  // its stated width and height.
  if (biomes->size() != std::size_t{tile_size} * tile_size)
    return std::unexpected(answers::failure("biome generation failed"));
  const auto colors = generator.biome_colors();
  // Pixels are appended in the generator's order, which has to run along x first and then z.
  for (const std::int32_t id : *biomes) {
    // The colour table covers ids 0 to 255 at three bytes each, so id 41 reads bytes 123 to 125.
    // Ids outside that range would read past the table and are painted grey.
    if (id >= 0 && id < 256) {
      const auto at = static_cast<std::size_t>(id) * 3;
      image.image.rgba.insert(image.image.rgba.end(), {colors[at], colors[at + 1], colors[at + 2], opaque});
    } else {
      image.image.rgba.insert(image.image.rgba.end(), {grey, grey, grey, opaque});
    }
  }
  return TileReply{std::move(image)};
}

// The caches sit behind unique_ptr, which does not pass on constness, so the const methods below
// can lend them out for writing.
WorldExplorer::WorldExplorer(std::shared_ptr<const seed_generator::SeedGenerator> generator)
    : generator_(std::move(generator)),
      strongholds_(std::make_unique<structures::StrongholdCache>()),
      spawns_(std::make_unique<landmarks::SpawnCache>()),
      waypoints_(std::make_unique<xaero::overlay::RecentWaypoints>()) {}

// Builds everything as the other constructor does, then replaces the waypoint cache with one that
// runs on the given clock.
WorldExplorer::WorldExplorer(std::shared_ptr<const seed_generator::SeedGenerator> generator,
                             xaero::overlay::RecentWaypoints::Clock clock)
    : WorldExplorer(std::move(generator)) {
  waypoints_ = std::make_unique<xaero::overlay::RecentWaypoints>(std::move(clock));
}

// The id is the one matches compares with each request's key, so both have to use the same
// constant.
Manifest WorldExplorer::manifest() const {
  Manifest out;
  out.id = std::string(answers::plugin_id);
  out.version = "0.2.4";
  out.name = Words{"世界地图", "World Explorer"};
  out.description = Words{"在本机查看存档与种子地图。", "Browse local worlds and seed maps."};
  // Reading covers both folders, writing only the two waypoint file patterns under xaero/minimap.
  // A module that touches other files needs its permission added here.
  out.permissions = {Permission{Permission::ReadFiles{"saves"}}, Permission{Permission::ReadFiles{"xaero"}},
                     Permission{Permission::WriteFiles{"xaero/minimap", "mw$*.txt"}},
                     Permission{Permission::WriteFiles{"xaero/minimap", "waypoints.txt"}}};
  out.api_version = 1;
  out.enabled_by_default = true;
  return out;
}

Words WorldExplorer::title() const { return Words{"地图", "Map"}; }

// Every game can show a seed's map, even one without saves.
bool WorldExplorer::appears(const tervane_plugin_api::analysis::GameFacts& /*facts*/, HostContext& /*host*/) const {
  return true;
}

PluginResult<tervane_plugin_api::view::View> WorldExplorer::view(HostContext& /*host*/,
                                                                 const tervane_json::Value& /*state*/) const {
  return tervane_plugin_api::view::View{tervane_plugin_api::view::View::WorldMap{}};
}

// Leaves the state as it was and asks for no effects, whatever the action.
PluginResult<tervane_plugin_api::view::Update> WorldExplorer::update(HostContext& /*host*/,
                                                                     const tervane_json::Value& state,
                                                                     std::string_view /*action*/) const {
  return tervane_plugin_api::view::Update{.state = state, .effects = {}};
}

// The seed map's levels are the ones seed_tile turns into a scale, so this list and deepest_level
// have to agree.
std::vector<BaseMapInfo> WorldExplorer::base_maps() const {
  return {BaseMapInfo{"seed", "map-base-seed", vanilla_dimensions(), {0, 1, 2, 3, 4}}, save::saved_world::info(),
          xaero::world_map::info()};
}

// A request that base_route refuses ends in the failure after the switch.
PluginResult<TileReply> WorldExplorer::tile(HostContext& host, const TileRequest& request) const {
  switch (base_route(request)) {
    case BaseRoute::Seed: return seed_tile(*generator_, host, request);
    case BaseRoute::Xaero: return xaero::world_map::tile(host, request);
    case BaseRoute::Save: return save::saved_world::tile(host, request);
    case BaseRoute::Invalid: break;
  }
  return std::unexpected(answers::failure("invalid seed tile"));
}

// The seed map is computed by the generator and has no files to list, so it gives no value, which
// is not the same as an empty list. An invalid request also gives no value here, while tile
// reports it as a failure.
PluginResult<std::optional<std::vector<std::string>>> WorldExplorer::sources(HostContext& host,
                                                                             const TileRequest& request) const {
  switch (base_route(request)) {
    case BaseRoute::Xaero: return listed(xaero::world_map::sources(host, request));
    case BaseRoute::Save: return listed(save::saved_world::sources(host, request));
    case BaseRoute::Seed:
    case BaseRoute::Invalid: break;
  }
  return std::optional<std::vector<std::string>>();
}

// The full list, independent of any world; overlays_for decides which of these layers a given
// world gets.
std::vector<OverlayInfo> WorldExplorer::overlays() const {
  auto out = structures::catalog();
  for (const auto& row : underground::rows()) out.push_back(underground::info(row));
  for (auto& layer : landmarks::layers(false)) out.push_back(std::move(layer));
  for (auto& layer : xaero::overlay::catalog()) out.push_back(std::move(layer));
  out.push_back(save::positions::catalog());
  return out;
}

// The generator decides on the structure, underground and landmark layers. Waypoints need a world
// that minimap_world accepts, and saved positions need a world of the Save kind.
std::vector<OverlayInfo> WorldExplorer::overlays_for(const WorldContext& context) const {
  auto out = structures::catalog_for(*generator_, context);
  for (auto& layer : underground::catalog_for(*generator_, context)) out.push_back(std::move(layer));
  for (auto& layer : landmarks::catalog_for(*generator_, context)) out.push_back(std::move(layer));
  if (xaero::overlay::minimap_world(context)) {
    for (auto& layer : xaero::overlay::catalog()) out.push_back(std::move(layer));
  }
  if (std::holds_alternative<WorldId::Save>(context.world.value)) out.push_back(save::positions::catalog());
  return out;
}

// Landmarks are the one group called without the host, so that module cannot ask whether the
// request was cancelled.
PluginResult<std::vector<MapObject>> WorldExplorer::objects(HostContext& host, const OverlayRequest& request) const {
  switch (layer_route(request.layer)) {
    case LayerRoute::Landmarks: return landmarks::objects(*generator_, *spawns_, request);
    case LayerRoute::Underground: return underground::objects(*generator_, host, request);
    case LayerRoute::XaeroWaypoints: return xaero::overlay::objects(*waypoints_, host, request);
    case LayerRoute::SavePositions: return save::positions::objects(host, request);
    case LayerRoute::Structures: break;
  }
  return structures::objects(*generator_, *strongholds_, host, request);
}

// Uses the same waypoint cache that objects reads from, so an edit and the overlay work on one
// shared state.
PluginResult<> WorldExplorer::apply(HostContext& host, const ObjectEdit& edit) const {
  return xaero::edit::apply(*waypoints_, host, edit);
}

}  // namespace tervane_plugin_world_explorer::world_explorer
