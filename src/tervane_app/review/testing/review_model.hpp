// The model the review tool's viewer pictures show, built from the mesher's and the scene's test
// fixtures (a development tool's helper, never part of the program).
#pragma once

#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_core/worlds/schematic_assets/preview.hpp"
#include "tervane_schematic_render/testing/scene_fixture.hpp"

namespace tervane_app::review {

// A small build for the real preview thread, from the mesher's tiny test pack: a stone floor, a
// glass and stone tower, a slab and stairs, and one block the pack cannot draw.
inline tervane_core::worlds::schematic_assets::ModelPreview review_model() {
  namespace fixture = tervane_schematic_render::testing;
  auto blocks = fixture::box_of({0, 0, 0}, {6, 0, 6}, "minecraft:stone");
  for (int y = 1; y <= 4; ++y) {
    blocks.push_back({{1, y, 1}, "minecraft:stone"});
    blocks.push_back({{2, y, 1}, y % 2 == 0 ? "minecraft:glass" : "minecraft:stone"});
    blocks.push_back({{1, y, 2}, "minecraft:stone"});
  }
  blocks.push_back({{4, 1, 4}, "minecraft:oak_leaves"});
  blocks.push_back({{5, 1, 4}, "minecraft:stone_slab[type=bottom]"});
  blocks.push_back({{4, 1, 2}, "minecraft:stone_stairs[facing=east]"});
  blocks.push_back({{5, 1, 1}, "minecraft:void_lamp"});
  tervane_core::worlds::schematic_assets::ModelPreview preview;
  preview.bytes = fixture::litematic(fixture::schematic_of(blocks));
  preview.baked = meshwright::testing::tiny_baked_pack();
  return preview;
}

}  // namespace tervane_app::review
