/*
 * Answers overlay requests for veins and ravines by asking the seed generator and turning its
 * findings into map objects. A constant table drives it: objects finds the row by layer id, checks
 * version, seed, dimension and bounds, then hands over to veins or ravines depending on whether
 * the row names a vein kind. The same table feeds the catalogue, and catalog_for applies the same
 * world conditions as objects. Nothing is kept between calls.
 */
#include "tervane_plugin_world_explorer/underground.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace tervane_plugin_world_explorer::underground {
namespace {

using seed_generator::GeneratorError;
using seed_generator::VeinKind;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapIcon;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::plugin::PluginError;

// The ids are what requests are matched against and also begin each object's id. An empty vein
// kind sends the row to the ravine search, so a new vein row needs its kind set.
constexpr std::array<Row, 3> table{{
    {"underground.copper-vein",
     "map-underground-copper-vein",
     2,
     VeinKind::Copper,
     {222, 120, 70},
     MapIcon::CopperVein},
    {"underground.iron-vein", "map-underground-iron-vein", 2, VeinKind::Iron, {226, 196, 164}, MapIcon::IronVein},
    {"underground.ravine", "map-underground-ravine", 4, std::nullopt, {120, 96, 82}, MapIcon::Ravine},
}};

constexpr std::int32_t chunk = 16;
// Densities from here on draw at full weight.
constexpr float full_density = 0.15F;

// Callers deal with Unsupported first, since it means an empty layer to them; here it would fall
// through to the general failure.
PluginError search_error(GeneratorError error) {
  if (error == GeneratorError::Cancelled) return answers::cancelled();
  if (error == GeneratorError::Invalid) return answers::failure("underground area too large");
  return answers::failure("underground search failed");
}

PluginResult<std::vector<MapObject>> veins(const SeedGenerator& generator, HostContext& host, const Row& row,
                                           VeinKind kind, seed_generator::Version version, std::uint64_t seed,
                                           const OverlayRequest& request) {
  // Rounds outwards to whole chunks: x from -20 to 40 gives x0 = -2 and an end of 3, so 5 cells
  // covering blocks -32 to 47. Truncating instead of floor would drop the strip below block -16.
  const auto x0 = static_cast<std::int64_t>(std::floor(request.min_x / chunk));
  const auto z0 = static_cast<std::int64_t>(std::floor(request.min_z / chunk));
  const auto width = static_cast<std::int64_t>(std::ceil(request.max_x / chunk)) - x0;
  const auto height = static_cast<std::int64_t>(std::ceil(request.max_z / chunk)) - z0;
  // The origin goes in as blocks, the size as cells. Clamping keeps an oversized side from
  // wrapping to a small or negative number when narrowed.
  auto zones = generator.vein_zones(
      version, seed, kind, static_cast<std::int32_t>(x0 * chunk), static_cast<std::int32_t>(z0 * chunk), chunk,
      static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX)),
      static_cast<std::int32_t>(std::min<std::int64_t>(height, INT32_MAX)), answers::cancel_of(host));
  if (!zones) {
    if (zones.error() == GeneratorError::Unsupported) return std::vector<MapObject>{};
    return std::unexpected(search_error(zones.error()));
  }
  // The loop indexes by z * width + x without further checks, so a list of another length must
  // stop here.
  if (zones->size() != static_cast<std::size_t>(width * height))
    return std::unexpected(answers::failure("underground search failed"));
  MapObjectKind::Cells cells;
  cells.size = chunk;
  for (std::int64_t z = 0; z < height; ++z) {
    for (std::int64_t x = 0; x < width; ++x) {
      const auto& density = (*zones)[static_cast<std::size_t>(z * width + x)];
      // No value means no vein in the cell; a density of 0 is a value and is still drawn.
      if (!density) continue;
      // Maps density to a weight from 0.35 to 1, so that thin cells stay visible: 0 gives 0.35,
      // 0.075 gives 0.675, and 0.15 or more gives 1.
      const float weight = std::min(*density / full_density, 1.0F) * 0.65F + 0.35F;
      cells.cells.push_back(
          {MapPoint{static_cast<double>((x0 + x) * chunk), static_cast<double>((z0 + z) * chunk)}, weight});
    }
  }
  if (cells.cells.empty()) return std::vector<MapObject>{};
  // The id comes from the first chunk of the rectangle, because the object stands for all cells of
  // the request and not for one vein.
  auto out = answers::object(request, fmt::format("{}:{}:{}", row.id, x0, z0), fmt::format("{},{}", x0, z0));
  out.label = std::string(row.label);
  out.kind.value = std::move(cells);
  out.color = row.color;
  out.order = -10;
  return std::vector<MapObject>{std::move(out)};
}

PluginResult<std::vector<MapObject>> ravines(const SeedGenerator& generator, HostContext& host, const Row& row,
                                             seed_generator::Version version, std::uint64_t seed,
                                             const OverlayRequest& request) {
  auto found = generator.ravines(version, seed, answers::block_area(request), answers::cancel_of(host));
  if (!found) {
    if (found.error() == GeneratorError::Unsupported) return std::vector<MapObject>{};
    return std::unexpected(search_error(found.error()));
  }
  std::vector<MapObject> out;
  // Each ravine yields two objects, its path and its marker.
  out.reserve(found->size() * 2);
  for (const auto& ravine : *found) {
    const auto label = ravine.underwater ? std::string("map-underground-underwater-ravine") : std::string(row.label);
    const auto color = ravine.underwater ? Rgb{64, 120, 196} : row.color;
    const MapIcon icon = ravine.underwater ? MapIcon::UnderwaterRavine : row.icon;
    const auto raw = fmt::format("{},{}", ravine.x, ravine.z);
    const auto id = fmt::format("{}:{}:{}", row.id, ravine.x, ravine.z);

    // The suffix keeps the path's id apart from the marker's, which is built from the same start
    // position.
    auto path = answers::object(request, id + ":path", raw);
    MapObjectKind::Route route;
    route.points.reserve(ravine.path.size());
    // Half a block moves the point from the block's corner to its centre: 12 becomes 12.5.
    for (const auto& step : ravine.path) route.points.push_back({step.x + 0.5, step.z + 0.5});
    path.kind.value = std::move(route);
    path.label = label;
    path.color = color;
    path.order = -5;
    out.push_back(std::move(path));

    auto marker = answers::object(request, id, raw);
    marker.kind.value = MapObjectKind::Point{MapPoint{ravine.x + 0.5, ravine.z + 0.5}, icon};
    marker.label = label;
    marker.color = color;
    out.push_back(std::move(marker));
  }
  return out;
}

}  // namespace

// The view stays valid for the whole run, as the table is a constant with static storage.
std::span<const Row> rows() { return table; }

OverlayInfo info(const Row& row) {
  OverlayInfo out;
  out.id = std::string(row.id);
  out.title = std::string(row.label);
  out.dimensions = {Dimension{Dimension::Kind::Overworld, {}}};
  out.group = "map-group-underground";
  out.largest_scale = row.largest_scale;
  out.icon = row.icon;
  return out;
}

std::vector<OverlayInfo> catalog_for(const SeedGenerator& generator,
                                     const tervane_plugin_api::map::WorldContext& context) {
  const auto version = answers::version_of(context);
  // Vein support decides for all three layers, ravines included.
  if (!version || !context.seed || context.dimension.kind != Dimension::Kind::Overworld ||
      !generator.veins_available(*version))
    return {};
  std::vector<OverlayInfo> out;
  for (const auto& row : table) out.push_back(info(row));
  return out;
}

PluginResult<std::vector<MapObject>> objects(const SeedGenerator& generator, HostContext& host,
                                             const OverlayRequest& request) {
  const auto row = std::ranges::find(table, request.layer, &Row::id);
  if (row == table.end()) return std::unexpected(answers::failure("unknown underground layer"));
  auto version = answers::world_version(request.context);
  if (!version) return std::unexpected(version.error());
  // A world that cannot have these layers gets an empty list, not an error, and gets it before its
  // bounds are looked at.
  if (!request.context.seed || request.context.dimension.kind != Dimension::Kind::Overworld ||
      !generator.veins_available(*version))
    return std::vector<MapObject>{};
  // Has to come before the searches: veins converts the bounds to integers, which is undefined for
  // values that do not fit.
  if (!answers::valid_rectangle(request)) return std::unexpected(answers::failure("invalid underground bounds"));
  const auto seed = static_cast<std::uint64_t>(*request.context.seed);
  if (const auto kind = row->vein) return veins(generator, host, *row, *kind, *version, seed, request);
  return ravines(generator, host, *row, *version, seed, request);
}

}  // namespace tervane_plugin_world_explorer::underground
