// Data version 2503 (1.16): the four sides of a wall are "none"/"low" (later also "tall") instead
// of "false"/"true".
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/dataconverter/registry.hpp"
#include "kelvara/dataconverter/versions/modules.hpp"

namespace kelvara::dataconverter::versions::v2503 {

namespace {

using types::EncodedVersion;
using types::NbtMap;

// Rewrites the side properties of the listed walls in both directions. Both converters sit on the
// general block state lists and not under an id, so they must pick out walls themselves:
// wall_properties compares `Name` with kWalls and gives null for other states. The way up knows
// two outcomes, while the way back reports the values that true and false cannot express.
constexpr std::int32_t kVersion = 2503;
constexpr auto kWalls = std::to_array<std::string_view>({
    "minecraft:cobblestone_wall",
    "minecraft:mossy_cobblestone_wall",
    "minecraft:brick_wall",
    "minecraft:prismarine_wall",
    "minecraft:red_sandstone_wall",
    "minecraft:mossy_stone_brick_wall",
    "minecraft:granite_wall",
    "minecraft:stone_brick_wall",
    "minecraft:nether_brick_wall",
    "minecraft:andesite_wall",
    "minecraft:red_nether_brick_wall",
    "minecraft:sandstone_wall",
    "minecraft:end_stone_brick_wall",
    "minecraft:diorite_wall",
});
constexpr auto kSides = std::to_array<std::string_view>({"east", "west", "north", "south"});

// Null also means a wall without `Properties`; both callers then leave the state alone.
NbtMap* wall_properties(NbtMap& state) {
  const auto name = state.get_string("Name");
  if (!name || std::ranges::find(kWalls, *name) == kWalls.end()) return nullptr;
  return state.get_map_mut("Properties");
}

void update_walls(NbtMap& state, EncodedVersion, EncodedVersion) {
  NbtMap* properties = wall_properties(state);
  if (!properties) return;
  for (std::string_view side : kSides) {
    // Any present text other than `true` becomes `none`; an absent side stays absent.
    if (auto value = properties->get_string(side)) properties->set_string(side, *value == "true" ? "low" : "none");
  }
}

void revert_walls(NbtMap& state, EncodedVersion, EncodedVersion) {
  if (NbtMap* properties = wall_properties(state))
    for (std::string_view side : kSides) change_wall_property_reverse(*properties, side);
}

}  // namespace

// Works on one side: `low` and `none` go back exactly, while other values are taken to mean that
// the wall connects, so they fall through to `true` after a report.
void change_wall_property_reverse(NbtMap& properties, std::string_view side) {
  const auto stored = properties.get_string(side);
  if (!stored) return;
  const std::string value(*stored);
  if (value == "low") {
    properties.set_string(side, "true");
    return;
  }
  if (value == "none") {
    properties.set_string(side, "false");
    return;
  }
  // After a revert and a new upgrade, a `tall` side comes out as `low`.
  if (value == "tall") {
    loss::report_loss(kVersion, loss::LossKind::FingerprintCollapse, true,
                      fmt::format("wall property `{}` value `tall` approximated as legacy connected=true", side));
  } else {
    loss::report_loss(
        kVersion, loss::LossKind::UnsupportedInTarget, true,
        fmt::format("wall property `{}` has unknown value `{}`; approximated as connected=true", side, value));
  }
  properties.set_string(side, "true");
}

void register_version(types::Registry& r) {
  r.block_state.converters.push_back({types::encode(kVersion, 0), update_walls});
  r.block_state.reverse_converters.push_back({types::encode(kVersion, 0), revert_walls});
}

}  // namespace kelvara::dataconverter::versions::v2503
