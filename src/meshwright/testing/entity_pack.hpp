// The tiny pack with entity layers for chests, zombies and pigs (two cubes each), and a model
// of 60,000 blocks in which every fifth is one of them, for tests and benchmarks that mesh
// block entities and entities at scale.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::testing {

inline tervane_block_assets::entity::EntityLayer two_cube_layer() {
  tervane_block_assets::entity::EntityLayer layer;
  layer.texture_size = {64, 64};
  tervane_block_assets::entity::Cube body;
  body.origin = {1, 0, 1};
  body.size = {14, 10, 14};
  tervane_block_assets::entity::Cube lid = body;
  lid.origin = {1, 10, 1};
  lid.size = {14, 4, 14};
  layer.root.cubes = {body, lid};
  return layer;
}

inline resource_pack::ResourcePack entity_pack() {
  auto pack = tiny_pack();
  for (const char* name : {"minecraft:chest#main", "minecraft:zombie#main", "minecraft:pig#main"})
    pack.entity_layers.emplace(name, two_cube_layer());
  return pack;
}

// Stone in a box 40 x 38 x 40 (cut at `count` blocks); every fifth block an entity or a block
// entity, in turn a chest, a zombie and a pig.
inline ListSource mixed_model(std::size_t count = 60'000) {
  ListSource source;
  const std::array<types::InputBlock, 4> kinds{
      types::InputBlock::make("minecraft:chest").with_property("facing", "south"),
      types::InputBlock::make("entity:zombie").with_property("facing", "east"), types::InputBlock::make("entity:pig"),
      types::InputBlock::make("minecraft:stone")};
  for (int y = 0; source.blocks.size() < count; ++y)
    for (int z = 0; z < 40 && source.blocks.size() < count; ++z)
      for (int x = 0; x < 40 && source.blocks.size() < count; ++x) {
        const std::size_t n = source.blocks.size();
        source.blocks.push_back({{x, y, z}, n % 5 == 4 ? kinds[(n / 5) % 3] : kinds[3]});
      }
  source.box = {{-0.5f, -0.5f, -0.5f}, {39.5f, 40.5f, 39.5f}};
  return source;
}

// The cuboids a block draws: one for stone, the layer's two for the others.
inline std::size_t cuboids_of(const types::InputBlock& block) { return block.name == "minecraft:stone" ? 1 : 2; }

}  // namespace meshwright::testing
