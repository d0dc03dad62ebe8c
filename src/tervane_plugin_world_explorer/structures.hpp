// The seed-predicted structure and feature layers: a fixed table of 29 rows, the rows a world
// has, and the objects of one row in a rectangle. Rows the generator cannot answer (it answers
// Unsupported) are left out of a world's list and give no objects, never an error.
//
//   auto layers = structures::catalog_for(generator, context);
//   auto found = structures::objects(generator, cache, host, request);
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_world_explorer/answers.hpp"
#include "tervane_plugin_world_explorer/seed_generator.hpp"

namespace tervane_plugin_world_explorer::structures {

using seed_generator::Position;
using seed_generator::SeedGenerator;
using seed_generator::StructureKind;
using seed_generator::Variant;
using seed_generator::Version;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::OverlayInfo;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::WorldContext;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;

struct Layer {
  enum class Kind : std::uint8_t { Structure, Stronghold, Decoration, Apple };
  std::string_view name;
  Kind kind = Kind::Structure;
  std::int32_t number = 0;  // the generator's structure or decoration kind
  tervane_plugin_api::map::MapIcon icon = tervane_plugin_api::map::MapIcon::Village;

  std::string id() const;     // "structure.village", "feature.lava-lake"
  std::string label() const;  // "map-structure-village"
  std::string_view group() const;
  bool estimated(const SeedGenerator& generator, Version version) const;
};

struct Appearance {
  tervane_plugin_api::map::MapIcon icon = tervane_plugin_api::map::MapIcon::Village;
  std::string label;
  bool operator==(const Appearance&) const = default;
};

// Icon and label of a found structure: the variant's, with the ruined portal's Nether icon.
Appearance appearance(const Layer& layer, const std::optional<Variant>& variant, std::int32_t dimension);

std::span<const Layer> table();
const Layer* find(std::string_view layer_id);

// The strongholds of the four worlds asked for last.
class StrongholdCache {
 public:
  static constexpr std::size_t capacity = 4;
  static constexpr std::uint32_t count = 128;
  // The cached positions, else computed without the lock held; a generator error as such.
  seed_generator::Result<std::vector<Position>> get(const SeedGenerator& generator, Version version, std::uint64_t seed,
                                                    const seed_generator::Cancel& cancel);

 private:
  struct Entry {
    std::uint64_t seed = 0;
    std::int32_t version = 0;
    std::vector<Position> positions;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;  // oldest first
};

// Every row, for every dimension.
std::vector<OverlayInfo> catalog();
// The rows that exist in the world's version and dimension and that the generator can answer.
std::vector<OverlayInfo> catalog_for(const SeedGenerator& generator, const WorldContext& context);
PluginResult<std::vector<MapObject>> objects(const SeedGenerator& generator, StrongholdCache& strongholds,
                                             HostContext& host, const OverlayRequest& request);

}  // namespace tervane_plugin_world_explorer::structures
