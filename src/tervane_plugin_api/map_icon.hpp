// The icon of a map object or overlay: one byte naming a picture of the map icon set, each with
// a lower-case key. The world explorer uses village to slime-chunk and player, the waypoint
// layers waypoint and death, annotations marker.
//
//   key(MapIcon::RuinedPortal) == "ruined-portal"
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tervane_plugin_api::map {

enum class MapIcon : std::uint8_t {
  Village,
  DesertPyramid,
  JungleTemple,
  SwampHut,
  Igloo,
  OceanRuin,
  Shipwreck,
  Monument,
  Mansion,
  Outpost,
  RuinedPortal,
  AncientCity,
  TrailRuins,
  TrialChambers,
  Stronghold,
  Fortress,
  Bastion,
  EndCity,
  DesertWell,
  Mineshaft,
  BuriedTreasure,
  Geode,
  EndGateway,
  AbandonedCamp,
  BastionHousing,
  BastionHoglinStable,
  BastionTreasure,
  BastionBridge,
  IglooBasement,
  IglooNoBasement,
  RuinedPortalNether,
  NetherFossil,
  Fossil,
  FossilDiamond,
  LavaLake,
  CopperVein,
  IronVein,
  Ravine,
  UnderwaterRavine,
  EnchantedGoldenApple,
  Spawn,
  SlimeChunk,
  Waypoint,
  Death,
  Marker,
  Player,
};

inline constexpr std::size_t map_icon_count = 46;

std::string_view key(MapIcon icon);
// The icon with that number; none past player.
std::optional<MapIcon> map_icon(std::uint8_t value);

}  // namespace tervane_plugin_api::map
