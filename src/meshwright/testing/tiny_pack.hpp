// A tiny baked pack the mesher's tests build for themselves: a stone cube, a glass cube, oak
// leaves with see-through pixels, a bottom/top slab, a straight stair of two boxes, and their
// 16x16 textures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "meshwright/resource_pack/resource_pack.hpp"
#include "meshwright/types/input_block.hpp"
#include "tervane_block_assets/pack.hpp"

namespace meshwright::testing {

namespace assets = tervane_block_assets;

// Four bytes a pixel in red, green, blue, alpha order. Green and blue stay 0, so red alone tells
// the pack's textures apart: 120 for stone, 200 for glass, 30 for leaves.
inline assets::Image solid_image(std::uint8_t red, std::uint8_t alpha = 255, std::uint32_t height = 16) {
  assets::Image image{.width = 16, .height = height, .pixels = {}};
  for (std::uint32_t i = 0; i < 16 * height; ++i) image.pixels.insert(image.pixels.end(), {red, 0, 0, alpha});
  return image;
}

// The picture is stored under its hash and the texture keeps only that hash, so both maps must be
// filled, and two names with equal pictures share one image.
inline void add_texture(assets::BakedPack& pack, const std::string& name, const assets::Image& image) {
  pack.assets.textures[name] = assets::BakedTexture{.image = image.hash(), .animation = std::nullopt};
  pack.assets.images[image.hash()] = image;
}

// The faces point at the variable "#all", which `model_of` binds, so a box only resolves inside a
// model that defines "all". Unless `cull_all` is false, each face takes its own direction as
// cullface, wherever the box ends in the cell.
inline assets::BakedElement box(assets::Vec3 from, assets::Vec3 to, bool cull_all = true) {
  assets::BakedElement element;
  element.from = from;
  element.to = to;
  for (int d = 0; d < 6; ++d) {
    auto direction = static_cast<assets::Direction>(d);
    assets::BakedFace face;
    face.texture = "#all";
    if (cull_all) face.cullface = direction;
    element.faces[direction] = face;
  }
  return element;
}

inline assets::BakedModel model_of(const std::string& texture, std::vector<assets::BakedElement> elements) {
  assets::BakedModel model;
  model.textures["all"] = texture;
  model.elements = std::move(elements);
  return model;
}

inline assets::BakedBlockstate single(const std::string& model) {
  return assets::BakedBlockstate{assets::VariantMap{{"", {assets::BakedVariant{.model = model}}}}};
}

// Textures, models and blockstates refer to each other by name only, so a renamed entry has to
// change in each table that mentions it. Both glass blocks lead to one model.
inline assets::BakedPack tiny_baked_pack() {
  assets::BakedPack pack;
  add_texture(pack, "minecraft:block/stone", solid_image(120));
  add_texture(pack, "minecraft:block/glass", solid_image(200, 0));
  add_texture(pack, "minecraft:block/oak_leaves", solid_image(30, 0));
  auto& models = pack.assets.models;
  models["minecraft:block/stone"] = model_of("minecraft:block/stone", {box({0, 0, 0}, {16, 16, 16})});
  models["minecraft:block/glass"] = model_of("minecraft:block/glass", {box({0, 0, 0}, {16, 16, 16})});
  models["minecraft:block/oak_leaves"] = model_of("minecraft:block/oak_leaves", {box({0, 0, 0}, {16, 16, 16})});
  models["minecraft:block/slab"] = model_of("minecraft:block/stone", {box({0, 0, 0}, {16, 8, 16})});
  models["minecraft:block/slab_top"] = model_of("minecraft:block/stone", {box({0, 8, 0}, {16, 16, 16})});
  // The lower half plus the upper east half (x 8 to 16), so the unturned model is the one for
  // facing=east.
  models["minecraft:block/stairs"] =
      model_of("minecraft:block/stone", {box({0, 0, 0}, {16, 8, 16}), box({8, 8, 0}, {16, 16, 16})});
  auto& states = pack.assets.blockstates;
  states["minecraft:stone"] = single("minecraft:block/stone");
  states["minecraft:glass"] = single("minecraft:block/glass");
  states["minecraft:red_stained_glass"] = single("minecraft:block/glass");
  states["minecraft:oak_leaves"] = single("minecraft:block/oak_leaves");
  states["minecraft:stone_slab"] = assets::BakedBlockstate{assets::VariantMap{
      {"type=bottom", {assets::BakedVariant{.model = "minecraft:block/slab"}}},
      {"type=top", {assets::BakedVariant{.model = "minecraft:block/slab_top"}}},
  }};
  // Three quarter turns of y take east through south and west to north, hence 270. South and west
  // have no variant here.
  states["minecraft:stone_stairs"] = assets::BakedBlockstate{assets::VariantMap{
      {"facing=east", {assets::BakedVariant{.model = "minecraft:block/stairs"}}},
      {"facing=north", {assets::BakedVariant{.model = "minecraft:block/stairs", .y = 270}}},
  }};
  return pack;
}

// Blocks handed to the mesher in list order.
struct ListSource : types::BlockSource {
  std::vector<std::pair<types::BlockPosition, types::InputBlock>> blocks;
  // Set by the test, not worked out from `blocks`; left alone it is all zeros.
  types::Bounds box{};

  // References into `blocks` go to `visit`, so the list must not change during the walk. A
  // position listed twice is visited twice.
  void iter_blocks(const std::function<void(types::BlockPosition, const types::InputBlock&)>& visit) const override {
    for (const auto& [p, b] : blocks) visit(p, b);
  }
  types::Bounds bounds() const override { return box; }
};

inline resource_pack::ResourcePack tiny_pack() { return resource_pack::ResourcePack::from_baked(tiny_baked_pack()); }

}  // namespace meshwright::testing
