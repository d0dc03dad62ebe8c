/*
 * Answers map requests for the world spawn and for slime chunks. `catalog_for` decides which
 * layers a world offers; `objects` checks a request, then passes it to the spawn or the slime
 * branch by its layer id. Spawns go through the caller's `SpawnCache`, while slime flags are asked
 * for anew on each request.
 */
#include "tervane_plugin_world_explorer/landmarks.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace tervane_plugin_world_explorer::landmarks {
namespace {

using seed_generator::GeneratorError;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapIcon;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::map::Rgb;
using tervane_plugin_api::map::WorldId;

constexpr std::string_view spawn_layer = "world.spawn";
constexpr std::string_view slime_layer = "world.slime";
constexpr std::int32_t chunk = 16;

OverlayInfo landmark(std::string_view id, std::string_view title, MapIcon icon) {
  OverlayInfo out;
  out.id = std::string(id);
  out.title = std::string(title);
  out.dimensions = {Dimension{Dimension::Kind::Overworld, {}}};
  out.group = "map-group-world";
  out.icon = icon;
  return out;
}

PluginResult<std::vector<MapObject>> spawn_objects(const SeedGenerator& generator, SpawnCache& spawns, Version version,
                                                   std::uint64_t seed, const OverlayRequest& request) {
  auto spawn = spawns.get(generator, version, seed);
  if (!spawn) {
    // A generator without a spawn search for this version is no error, just a layer with nothing
    // on it. Other errors fail the request.
    if (spawn.error() == GeneratorError::Unsupported) return std::vector<MapObject>{};
    return std::unexpected(answers::failure("spawn search failed"));
  }
  const double x = spawn->x;
  const double z = spawn->z;
  // Min is inclusive and max exclusive, so two rectangles that share an edge never both show the
  // spawn: x 100 lies in 100..101 but not in 0..100.
  if (!(x >= request.min_x && x < request.max_x && z >= request.min_z && z < request.max_z))
    return std::vector<MapObject>{};
  auto out = answers::object(request, fmt::format("{}:{}:{}", spawn_layer, spawn->x, spawn->z),
                             fmt::format("{},{}", spawn->x, spawn->z));
  out.label = "map-world-spawn";
  out.kind.value = MapObjectKind::Point{MapPoint{x, z}, MapIcon::Spawn};
  out.order = 20;
  out.estimated = !spawn->found;
  return std::vector<MapObject>{std::move(out)};
}

PluginResult<std::vector<MapObject>> slime(const SeedGenerator& generator, const OverlayRequest& request,
                                           std::uint64_t seed) {
  // Chunks are counted outwards from the rectangle. For x from -15.5 to 0, floor(-0.97) is -1 and
  // ceil(0) is 0, which gives one chunk starting at -1. Dividing as doubles matters, because
  // integer division would round negative values towards zero.
  const auto x0 = static_cast<std::int64_t>(std::floor(request.min_x / chunk));
  const auto z0 = static_cast<std::int64_t>(std::floor(request.min_z / chunk));
  const auto width = static_cast<std::int64_t>(std::ceil(request.max_x / chunk)) - x0;
  const auto height = static_cast<std::int64_t>(std::ceil(request.max_z / chunk)) - z0;
  auto flags = generator.slime_chunks(seed, static_cast<std::int32_t>(x0), static_cast<std::int32_t>(z0),
                                      static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX)),
                                      static_cast<std::int32_t>(std::min<std::int64_t>(height, INT32_MAX)));
  // The size check also keeps the index `row * width + column` below within the flags.
  if (!flags || flags->size() != static_cast<std::size_t>(width * height))
    return std::unexpected(answers::failure("slime area too large"));
  MapObjectKind::Cells cells;
  cells.size = chunk;
  for (std::int64_t row = 0; row < height; ++row) {
    for (std::int64_t column = 0; column < width; ++column) {
      if (!(*flags)[static_cast<std::size_t>(row * width + column)]) continue;
      // Back from chunks to blocks: chunk -1 has its corner at block -16.
      cells.cells.push_back(
          {MapPoint{static_cast<double>((x0 + column) * chunk), static_cast<double>((z0 + row) * chunk)}, 1.0F});
    }
  }
  if (cells.cells.empty()) return std::vector<MapObject>{};
  // The id names the first chunk of the request, not the first slime chunk, so it depends on the
  // rectangle asked for.
  auto out = answers::object(request, fmt::format("{}:{}:{}", slime_layer, x0, z0), fmt::format("{},{}", x0, z0));
  out.label = "map-world-slime";
  out.kind.value = std::move(cells);
  out.color = Rgb{88, 214, 74};
  out.order = -10;
  return std::vector<MapObject>{std::move(out)};
}

}  // namespace

seed_generator::Result<Spawn> SpawnCache::get(const SeedGenerator& generator, Version version, std::uint64_t seed) {
  // The lock covers the search too, so a second caller for the same world waits and then finds the
  // entry instead of searching again.
  std::lock_guard lock(mutex_);
  const auto hit = std::ranges::find_if(
      entries_, [&](const Entry& entry) { return entry.seed == seed && entry.version == version.number(); });
  // A hit does not move its entry, so the order stays the order of computation.
  if (hit != entries_.end()) return hit->spawn;
  auto spawn = generator.spawn(version, seed);
  // Errors are not stored; the next call searches again.
  if (!spawn) return spawn;
  entries_.push_back({seed, version.number(), *spawn});
  // The ninth entry pushes out the first, which is the oldest.
  if (entries_.size() > capacity) entries_.erase(entries_.begin());
  return spawn;
}

std::vector<OverlayInfo> layers(bool spawn_estimated) {
  auto spawn = landmark(spawn_layer, "map-world-spawn", MapIcon::Spawn);
  spawn.estimated = spawn_estimated;
  auto slime = landmark(slime_layer, "map-world-slime", MapIcon::SlimeChunk);
  slime.largest_scale = 1;
  return {std::move(spawn), std::move(slime)};
}

std::vector<OverlayInfo> catalog_for(const SeedGenerator& generator, const WorldContext& context) {
  const auto version = answers::version_of(context);
  if (!version || !context.seed || context.dimension.kind != Dimension::Kind::Overworld) return {};
  // Seed 0 is only a probe: it shows whether the generator can search spawns for this version and
  // whether the result is exact or estimated.
  const auto probe = generator.spawn(*version, 0);
  auto out = layers(probe && !probe->found);
  const bool save = std::holds_alternative<WorldId::Save>(context.world.value);
  // Relies on `layers` putting the spawn first. Probe errors other than `Unsupported` keep the
  // layer.
  if (save || (!probe && probe.error() == GeneratorError::Unsupported)) out.erase(out.begin());
  return out;
}

PluginResult<std::vector<MapObject>> objects(const SeedGenerator& generator, SpawnCache& spawns,
                                             const OverlayRequest& request) {
  auto version = answers::world_version(request.context);
  if (!version) return std::unexpected(version.error());
  // Comes before the rectangle check, so another dimension gets an empty answer even with invalid
  // bounds.
  if (!request.context.seed || request.context.dimension.kind != Dimension::Kind::Overworld)
    return std::vector<MapObject>{};
  if (!answers::valid_rectangle(request)) return std::unexpected(answers::failure("invalid landmark bounds"));
  // A negative seed wraps modulo 2^64, so -1 becomes 18446744073709551615.
  const auto seed = static_cast<std::uint64_t>(*request.context.seed);
  if (request.layer == spawn_layer) return spawn_objects(generator, spawns, *version, seed, request);
  if (request.layer == slime_layer) return slime(generator, request, seed);
  return std::unexpected(answers::failure("unknown landmark layer"));
}

}  // namespace tervane_plugin_world_explorer::landmarks
