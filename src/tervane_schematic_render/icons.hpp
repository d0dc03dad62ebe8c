// Square pictures of blocks and items for the studio's lists: flat from an item model's layer
// textures when the pack has one, else a small 3D drawing of the block alone. One optional Frame
// per id, in order; only a GPU failure fails the whole call.
//
//   auto pictures = icons::icons(pack, layers, {"minecraft:stone", "minecraft:torch"}, 32);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_block_assets/entity/entity_bundle.hpp"
#include "tervane_block_assets/pack.hpp"
#include "tervane_schematic_render/scene.hpp"

namespace tervane_schematic_render::icons {

using scene::Frame;
using scene::SceneResult;
using Entries = std::vector<std::optional<Frame>>;

// 0 becomes 1; 512 and more become 512.
std::uint32_t clamp_size(std::uint32_t size);

SceneResult<Entries> icons(const tervane_block_assets::BakedPack& pack,
                           const tervane_block_assets::entity::EntityLayers& layers, const std::vector<std::string>& ids,
                           std::uint32_t size);
SceneResult<Entries> item_icons(const tervane_block_assets::BakedPack& pack,
                                const tervane_block_assets::entity::EntityLayers& layers,
                                const std::vector<std::string>& ids, std::uint32_t size);

// The model's "layer0".."layer3" textures stacked, the first tinted; nothing without "layer0".
std::optional<Frame> flat(const tervane_block_assets::BakedPack& pack, std::string_view model,
                          std::optional<std::string_view> tint, std::uint32_t size);

// Fills `positions` of `entries` with 3D drawings of those ids.
SceneResult<Entries> draw_blocks(const tervane_block_assets::BakedPack& pack,
                                 const tervane_block_assets::entity::EntityLayers& layers,
                                 const std::vector<std::string>& ids, Entries entries,
                                 const std::vector<std::size_t>& positions, std::uint32_t size);

}  // namespace tervane_schematic_render::icons
