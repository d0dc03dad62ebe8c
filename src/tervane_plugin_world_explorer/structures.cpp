/*
 * Turns a fixed table of layers into map overlays: which layers a world can show, and the objects
 * of one layer inside a rectangle. A request's layer id is matched against ids built from the
 * table, the version and dimension are checked, the generator is asked for positions, and each
 * position becomes a point object with an icon and a label. Listing and searching share one
 * existence test, so a layer left out of a world's list gives no objects there either. What is
 * kept between calls is the StrongholdCache, which the caller owns and passes in by reference.
 */
#include "tervane_plugin_world_explorer/structures.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace tervane_plugin_world_explorer::structures {
namespace {

using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapIcon;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::plugin::PluginError;
using K = Layer::Kind;
using I = MapIcon;

// The order of the rows is the order both catalogues list them in. The third value is read by
// kind: a StructureKind number for Structure, a decoration number for Decoration, and unread for
// Stronghold and Apple, so the repeated 0, 1 and 2 do not clash. The length is written out, so it
// must change with the rows: a missing row would leave a default Layer with an empty name at the
// end.
constexpr std::array<Layer, 29> rows{{
    {"village", K::Structure, 4, I::Village},
    {"desert-pyramid", K::Structure, 0, I::DesertPyramid},
    {"jungle-temple", K::Structure, 1, I::JungleTemple},
    {"swamp-hut", K::Structure, 2, I::SwampHut},
    {"igloo", K::Structure, 3, I::Igloo},
    {"outpost", K::Structure, 9, I::Outpost},
    {"monument", K::Structure, 7, I::Monument},
    {"mansion", K::Structure, 8, I::Mansion},
    {"ocean-ruin", K::Structure, 5, I::OceanRuin},
    {"shipwreck", K::Structure, 6, I::Shipwreck},
    {"ruined-portal", K::Structure, 10, I::RuinedPortal},
    {"ancient-city", K::Structure, 11, I::AncientCity},
    {"trail-ruins", K::Structure, 12, I::TrailRuins},
    {"trial-chambers", K::Structure, 13, I::TrialChambers},
    {"stronghold", K::Stronghold, 0, I::Stronghold},
    {"fortress", K::Structure, 14, I::Fortress},
    {"bastion", K::Structure, 15, I::Bastion},
    {"nether-fossil", K::Structure, 23, I::NetherFossil},
    {"end-city", K::Structure, 16, I::EndCity},
    {"abandoned-camp", K::Structure, 17, I::AbandonedCamp},
    {"buried-treasure", K::Structure, 18, I::BuriedTreasure},
    {"mineshaft", K::Structure, 19, I::Mineshaft},
    {"desert-well", K::Structure, 20, I::DesertWell},
    {"geode", K::Structure, 21, I::Geode},
    {"end-gateway", K::Structure, 22, I::EndGateway},
    {"fossil", K::Decoration, 0, I::Fossil},
    {"fossil-diamond", K::Decoration, 1, I::FossilDiamond},
    {"lava-lake", K::Decoration, 2, I::LavaLake},
    {"enchanted-golden-apple", K::Apple, 0, I::EnchantedGoldenApple},
}};

// Added to both coordinates of a pyramid's position to place the apple marker.
constexpr std::int32_t apple_offset = 10;

// Only meaningful for rows of kind Structure. A decoration's number would turn into an unrelated
// structure: lava-lake and swamp-hut both hold 2.
StructureKind structure_kind(const Layer& layer) { return static_cast<StructureKind>(layer.number); }

// Strongholds have a kind of their own because they are searched differently, but they are named
// and grouped as structures.
bool is_structure(const Layer& layer) { return layer.kind == K::Structure || layer.kind == K::Stronghold; }

MapIcon plain_icon(const Layer& layer, std::int32_t dimension) {
  return layer.icon == I::RuinedPortal && dimension == tervane_cubiomes::generator::kNether ? I::RuinedPortalNether
                                                                                            : layer.icon;
}

// Strongholds are decided by the dimension alone; the other kinds ask the generator with the
// version as well.
bool exists(const SeedGenerator& generator, const Layer& layer, Version version, std::int32_t dimension) {
  switch (layer.kind) {
    case K::Structure: return generator.structure_available(structure_kind(layer), version, dimension);
    case K::Stronghold: return dimension == tervane_cubiomes::generator::kOverworld;
    case K::Decoration: return generator.decoration_available(layer.number, version, dimension);
    // An apple needs both a desert pyramid in this version and dimension and chest loot that can
    // be predicted for the version.
    case K::Apple:
      return generator.structure_available(StructureKind::DesertPyramid, version, dimension) &&
             generator.pyramid_loot_available(version);
  }
  // Reached only by a value outside the enum, since each enumerator returns above.
  return false;
}

std::vector<Dimension> all_dimensions() {
  return {Dimension{Dimension::Kind::Overworld, {}}, Dimension{Dimension::Kind::Nether, {}},
          Dimension{Dimension::Kind::End, {}}};
}

// The entry as it stands without a world, with all three dimensions and the table's icon.
// catalog_for then overwrites the parts that depend on the world.
OverlayInfo info(const Layer& layer) {
  OverlayInfo out;
  out.id = layer.id();
  out.title = layer.label();
  out.dimensions = all_dimensions();
  out.group = std::string(layer.group());
  out.icon = layer.icon;
  return out;
}

// Unsupported shares the general message here, but objects turns it into an empty list before it
// gets this far.
PluginError search_error(seed_generator::GeneratorError error) {
  switch (error) {
    case seed_generator::GeneratorError::Invalid: return answers::failure("structure area too large");
    case seed_generator::GeneratorError::Cancelled: return answers::cancelled();
    case seed_generator::GeneratorError::Unsupported:
    case seed_generator::GeneratorError::Failed: break;
  }
  return answers::failure("structure search failed");
}

// The id is built from the layer and the coordinates, so the same structure gets the same id in
// every request that finds it, and two layers with an object at one spot still differ.
MapObject structure_object(const OverlayRequest& request, const Layer& layer, Position at, const Appearance& appearance,
                           bool estimated) {
  auto out =
      answers::object(request, fmt::format("{}:{}:{}", layer.id(), at.x, at.z), fmt::format("{},{}", at.x, at.z));
  out.label = appearance.label;
  out.kind.value =
      MapObjectKind::Point{MapPoint{static_cast<double>(at.x), static_cast<double>(at.z)}, appearance.icon};
  out.order = layer.kind == K::Stronghold ? 10 : 0;
  out.estimated = estimated;
  return out;
}

// The positions of one row in the area; Unsupported reaches the caller as such.
seed_generator::Result<std::vector<Position>> positions(const SeedGenerator& generator, StrongholdCache& strongholds,
                                                        const Layer& layer, Version version, std::uint64_t seed,
                                                        std::int32_t dimension, const seed_generator::Bounds& area,
                                                        const seed_generator::Cancel& cancel) {
  switch (layer.kind) {
    case K::Structure: return generator.structures(version, seed, dimension, structure_kind(layer), area, cancel);
    case K::Stronghold: {
      // The cache holds a world's strongholds without regard to the area, so one computation
      // serves every rectangle and the cut to the area happens here.
      auto all = strongholds.get(generator, version, seed, cancel);
      if (!all) return all;
      std::vector<Position> inside;
      for (const auto& at : *all) {
        // The minimum edges belong to the area and the maximum edges do not, so a stronghold on
        // the border of two adjoining rectangles is found in just one. With x from -100 to 100,
        // -100 is kept and 100 is dropped.
        if (at.x >= area.min_x && at.x < area.max_x && at.z >= area.min_z && at.z < area.max_z) inside.push_back(at);
      }
      return inside;
    }
    case K::Decoration: {
      auto hits = generator.decorations(version, seed, dimension, layer.number, area, cancel);
      if (!hits) return std::unexpected(hits.error());
      std::vector<Position> kept;
      for (const auto& hit : *hits) {
        // Hits the generator marks as uncertain are dropped, and the height is lost because a
        // Position has only x and z.
        if (!hit.uncertain) kept.push_back({hit.x, hit.z});
      }
      return kept;
    }
    case K::Apple: {
      auto pyramids = generator.structures(version, seed, dimension, StructureKind::DesertPyramid, area, cancel);
      if (!pyramids) return pyramids;
      std::vector<Position> apples;
      for (const auto& pyramid : *pyramids) {
        auto chests = generator.pyramid_chests(version, seed, pyramid);
        // One failed chest lookup fails the whole search instead of giving a list with apples
        // missing.
        if (!chests) return std::unexpected(chests.error());
        // One marker for each pyramid, however many of its chests hold an apple.
        if (std::ranges::any_of(*chests, [](const auto& chest) { return chest.enchanted_golden_apples > 0; }))
          apples.push_back({pyramid.x + apple_offset, pyramid.z + apple_offset});
      }
      return apples;
    }
  }
  return std::vector<Position>{};
}

}  // namespace

// find compares requests with this text, so changing a name or the prefix breaks ids that callers
// already hold. Decoration and Apple rows both get the "feature" prefix.
std::string Layer::id() const {
  return fmt::format("{}.{}", kind == K::Structure || kind == K::Stronghold ? "structure" : "feature", name);
}

std::string Layer::label() const {
  return fmt::format("{}-{}", kind == K::Structure || kind == K::Stronghold ? "map-structure" : "map-feature", name);
}

std::string_view Layer::group() const {
  return kind == K::Structure || kind == K::Stronghold ? "map-group-structures" : "map-group-features";
}

// Decorations are always estimates and strongholds never are, while an apple is as certain as the
// pyramid it lies in.
bool Layer::estimated(const SeedGenerator& generator, Version version) const {
  switch (kind) {
    case K::Structure: return generator.structure_estimated(static_cast<StructureKind>(number), version);
    case K::Stronghold: return false;
    case K::Decoration: return true;
    case K::Apple: return generator.structure_estimated(StructureKind::DesertPyramid, version);
  }
  return false;
}

// Starts from the layer's plain look and replaces it only where the variant says more. A missing
// variant, a feature layer or a variant type not handled below keeps the plain look.
Appearance appearance(const Layer& layer, const std::optional<Variant>& variant, std::int32_t dimension) {
  Appearance plain{plain_icon(layer, dimension), layer.label()};
  if (!variant || !is_structure(layer)) return plain;
  if (const auto* bastion = std::get_if<tervane_cubiomes::finders::Bastion>(&*variant)) {
    // Indexed by the bastion's type, so the order matters: type 2 gives "-treasure" and the
    // treasure icon.
    constexpr std::array<std::pair<std::string_view, MapIcon>, 4> types{{{"-housing", I::BastionHousing},
                                                                         {"-hoglin-stable", I::BastionHoglinStable},
                                                                         {"-treasure", I::BastionTreasure},
                                                                         {"-bridge", I::BastionBridge}}};
    // Keeps the index inside the array; a type of 4 or more falls back to the plain bastion.
    if (bastion->type >= types.size()) return plain;
    const auto& [suffix, icon] = types[bastion->type];
    return {icon, plain.label + std::string(suffix)};
  }
  // Both cases have an icon of their own, but only an igloo with a basement gets a longer label.
  if (const auto* igloo = std::get_if<tervane_cubiomes::finders::Igloo>(&*variant))
    return igloo->basement ? Appearance{I::IglooBasement, plain.label + "-basement"}
                           : Appearance{I::IglooNoBasement, plain.label};
  // A ship changes the label and not the icon; a city without one falls through to the plain look.
  if (const auto* city = std::get_if<tervane_cubiomes::finders::EndCity>(&*variant); city && city->ship)
    return {plain.icon, plain.label + "-ship"};
  return plain;
}

// The span views a constant with static lifetime, so it stays valid for the whole run, as do the
// pointers find returns.
std::span<const Layer> table() { return rows; }

// Builds each row's id until one matches, and returns null for an unknown id, which the caller
// must check.
const Layer* find(std::string_view layer_id) {
  const auto found = std::ranges::find_if(rows, [&](const Layer& layer) { return layer.id() == layer_id; });
  return found == rows.end() ? nullptr : &*found;
}

// Looks the world up, computes on a miss and stores the result, taking the lock once for each of
// the two short steps. A failed or cancelled computation is not stored, so the next call tries
// again.
seed_generator::Result<std::vector<Position>> StrongholdCache::get(const SeedGenerator& generator, Version version,
                                                                   std::uint64_t seed,
                                                                   const seed_generator::Cancel& cancel) {
  // The dimension is not part of the key because exists lets strongholds through in the Overworld
  // only.
  const auto same = [&](const Entry& entry) { return entry.seed == seed && entry.version == version.number(); };
  {
    // A hit is returned as a copy, so a later eviction by another thread cannot touch what the
    // caller holds.
    std::lock_guard lock(mutex_);
    if (auto hit = std::ranges::find_if(entries_, same); hit != entries_.end()) return hit->positions;
  }
  // Not held while the generator runs: two calls may compute the same world, the later one wins.
  auto computed = generator.strongholds(version, seed, count, cancel);
  if (!computed) return computed;
  std::lock_guard lock(mutex_);
  // Another call may have stored this world while the lock was free; removing that entry first
  // keeps one entry for each world.
  std::erase_if(entries_, same);
  entries_.push_back({seed, version.number(), *computed});
  // New entries go to the back, so the front was stored first. A hit does not move its entry. Each
  // call adds one entry at most, so removing one is enough to get back to the capacity.
  if (entries_.size() > capacity) entries_.erase(entries_.begin());
  return computed;
}

std::vector<OverlayInfo> catalog() {
  std::vector<OverlayInfo> out;
  out.reserve(rows.size());
  for (const auto& layer : rows) out.push_back(info(layer));
  return out;
}

// Without a known version, a known dimension and a seed nothing can be predicted, so the list is
// empty and no error is raised.
std::vector<OverlayInfo> catalog_for(const SeedGenerator& generator, const WorldContext& context) {
  const auto version = answers::version_of(context);
  const auto dimension = answers::dimension_number(context.dimension);
  if (!version || !dimension || !context.seed) return {};
  std::vector<OverlayInfo> out;
  out.reserve(rows.size());
  for (const auto& layer : rows) {
    if (!exists(generator, layer, *version, *dimension)) continue;
    auto row = info(layer);
    // Narrowed from all three dimensions to the one asked about, since the row was checked for
    // that one only.
    row.dimensions = {context.dimension};
    row.estimated = layer.estimated(generator, *version);
    row.icon = plain_icon(layer, *dimension);
    out.push_back(std::move(row));
  }
  return out;
}

// The order of the checks decides the answer. An unknown layer or version is an error, a layer
// absent from the dimension or a world without a seed gives an empty list, and only then is the
// rectangle judged.
PluginResult<std::vector<MapObject>> objects(const SeedGenerator& generator, StrongholdCache& strongholds,
                                             HostContext& host, const OverlayRequest& request) {
  const Layer* layer = find(request.layer);
  if (layer == nullptr) return std::unexpected(answers::failure("unknown structure layer"));
  auto version = answers::world_version(request.context);
  if (!version) return std::unexpected(version.error());
  const auto dimension = answers::dimension_number(request.context.dimension);
  // The dimension and the seed are tested first because exists is given the dereferenced dimension
  // and the seed is dereferenced further down.
  if (!dimension || !request.context.seed || !exists(generator, *layer, *version, *dimension))
    return std::vector<MapObject>{};
  if (!answers::valid_rectangle(request)) return std::unexpected(answers::failure("invalid structure bounds"));

  // The signed seed keeps its bits when it becomes unsigned, so -1 turns into the largest 64-bit
  // value and negative seeds stay distinct.
  const auto seed = static_cast<std::uint64_t>(*request.context.seed);
  const auto found = positions(generator, strongholds, *layer, *version, seed, *dimension, answers::block_area(request),
                               answers::cancel_of(host));
  if (!found) {
    // A search the generator cannot do leaves the layer empty; other errors are reported.
    if (found.error() == seed_generator::GeneratorError::Unsupported) return std::vector<MapObject>{};
    return std::unexpected(search_error(found.error()));
  }
  // Depends only on the layer and the version, so it is worked out once for all the objects.
  const bool estimated = layer->estimated(generator, *version);
  std::vector<MapObject> out;
  out.reserve(found->size());
  for (const auto& at : *found) {
    // The variant is asked for at each found position. Strongholds, decorations and apples pass an
    // empty one and so keep their plain look.
    const auto variant = layer->kind == K::Structure ? generator.variant(structure_kind(*layer), *version, seed, at)
                                                     : std::optional<Variant>();
    out.push_back(structure_object(request, *layer, at, appearance(*layer, variant, *dimension), estimated));
  }
  return out;
}

}  // namespace tervane_plugin_world_explorer::structures
