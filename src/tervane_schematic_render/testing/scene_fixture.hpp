// Schematics the scene's tests build and write as Litematica bytes, drawn with the mesher's tiny
// test pack.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kelvara/formats/litematic.hpp"
#include "kelvara/universal_schematic.hpp"
#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_schematic_render/scene.hpp"

namespace tervane_schematic_render::testing {

using Placed = std::pair<std::array<std::int32_t, 3>, std::string>;

// Each text goes to the schematic as written, so it may carry block states, such as
// "minecraft:stone_slab[type=bottom]".
inline kelvara::universal_schematic::UniversalSchematic schematic_of(const std::vector<Placed>& blocks) {
  kelvara::universal_schematic::UniversalSchematic schematic("fixture");
  for (const auto& [cell, text] : blocks) schematic.set_block_str(cell[0], cell[1], cell[2], text);
  return schematic;
}

inline std::vector<std::uint8_t> litematic(const kelvara::universal_schematic::UniversalSchematic& schematic) {
  return kelvara::formats::litematic::to_litematic(schematic).value();
}

// Every cell of the box `low`..`high` holding `text`.
inline std::vector<Placed> box_of(std::array<std::int32_t, 3> low, std::array<std::int32_t, 3> high,
                                  const std::string& text) {
  std::vector<Placed> out;
  // Both corners are included: {0, 0, 0} to {2, 1, 2} gives 3 * 2 * 3 = 18 cells. A low corner
  // above the high one on any axis gives an empty list.
  for (std::int32_t x = low[0]; x <= high[0]; ++x) {
    for (std::int32_t y = low[1]; y <= high[1]; ++y) {
      for (std::int32_t z = low[2]; z <= high[2]; ++z) out.push_back({{x, y, z}, text});
    }
  }
  return out;
}

// Goes through written bytes, so a test also covers the reading of the file. `value()` throws if
// the load fails, so tests about failing loads call `Scene::load` themselves.
inline scene::Scene load_scene(const std::vector<Placed>& blocks) {
  const auto pack = meshwright::testing::tiny_baked_pack();
  return scene::Scene::load(litematic(schematic_of(blocks)), pack, {}).value();
}

}  // namespace tervane_schematic_render::testing
