/*
 * Translates between icons, their text keys and their numbers, using the enum value both as the
 * number and as the index into one table.
 */
#include "tervane_plugin_api/map_icon.hpp"

#include <array>

namespace tervane_plugin_api::map {
namespace {

// In the order of MapIcon. A missing entry still compiles: later keys shift and the last one
// becomes empty.
constexpr std::array<std::string_view, map_icon_count> keys = {
    "village",
    "desert-pyramid",
    "jungle-temple",
    "swamp-hut",
    "igloo",
    "ocean-ruin",
    "shipwreck",
    "monument",
    "mansion",
    "outpost",
    "ruined-portal",
    "ancient-city",
    "trail-ruins",
    "trial-chambers",
    "stronghold",
    "fortress",
    "bastion",
    "end-city",
    "desert-well",
    "mineshaft",
    "buried-treasure",
    "geode",
    "end-gateway",
    "abandoned-camp",
    "bastion-housing",
    "bastion-hoglin-stable",
    "bastion-treasure",
    "bastion-bridge",
    "igloo-basement",
    "igloo-no-basement",
    "ruined-portal-nether",
    "nether-fossil",
    "fossil",
    "fossil-diamond",
    "lava-lake",
    "copper-vein",
    "iron-vein",
    "ravine",
    "underwater-ravine",
    "enchanted-golden-apple",
    "spawn",
    "slime-chunk",
    "waypoint",
    "death",
    "marker",
    "player",
};

}  // namespace

// Throws std::out_of_range for a number past the table, which includes no_icon (255).
std::string_view key(MapIcon icon) { return keys.at(static_cast<std::size_t>(icon)); }

std::optional<MapIcon> map_icon(std::uint8_t value) {
  // Checked before the cast, which would accept any byte: 45 gives Player, 46 gives none.
  if (value >= map_icon_count) return std::nullopt;
  return static_cast<MapIcon>(value);
}

}  // namespace tervane_plugin_api::map
