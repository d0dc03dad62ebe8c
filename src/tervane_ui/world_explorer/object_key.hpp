// One overlay in one 4,096-block cell of one world and dimension: what an objects request asks
// for and what its answer is filed under. Ordered field by field.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "tervane_plugin_api/map.hpp"

namespace tervane_ui::world_explorer {

struct ObjectKey {
  std::string overlay;
  tervane_plugin_api::map::WorldId world;
  tervane_plugin_api::map::Dimension dimension;
  std::int32_t x = 0;
  std::int32_t z = 0;
  auto operator<=>(const ObjectKey&) const = default;
};

}  // namespace tervane_ui::world_explorer
