// Items as the game draws them on the ground, in item frames and in item displays: a flat item
// is its layer textures extruded into a thin slab with one edge quad per exposed pixel side; a
// block item is its model's elements. The model's display transform for the setting comes
// first, then the setting's own placement.
//
//   resolver::ModelResolver models(pack);   // the chunk builder's own
//   auto item = item_render::render_dropped_item(pack, models, "minecraft:apple", "south");
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "meshwright/mesher/entity/model.hpp"
#include "meshwright/resolver/resolver.hpp"

namespace meshwright::mesher::entity::item_render {

using model::EntityGeometry;
using model::Mat4;
using model::Vec3;

// One context of a model's "display": degrees, sixteenths of a block, factors.
struct DisplayTransform {
  Vec3 rotation{0, 0, 0};
  Vec3 translation{0, 0, 0};
  Vec3 scale{1, 1, 1};
  bool operator==(const DisplayTransform&) const = default;
};

// The rectangle of a texture a quad shows: u0, v0, u1, v1.
using Rectangle = std::array<float, 4>;

std::optional<EntityGeometry> render_dropped_item(const resource_pack::ResourcePack& pack,
                                                  resolver::ModelResolver& models, std::string_view item,
                                                  std::string_view facing);
std::optional<EntityGeometry> render_item_in_frame(const resource_pack::ResourcePack& pack,
                                                   resolver::ModelResolver& models, std::string_view item,
                                                   std::uint8_t rotation, std::string_view facing, bool invisible);
std::optional<EntityGeometry> render_item_in_context(const resource_pack::ResourcePack& pack,
                                                     resolver::ModelResolver& models, std::string_view item,
                                                     std::string_view context, const Mat4& entity);

// The frame's "item_rotation": an unsigned decimal of at most 255 (a leading "+" allowed); 0
// otherwise.
std::uint8_t item_rotation(std::optional<std::string_view> text);

DisplayTransform parse_display_context(const std::optional<tervane_json::Value>& display, std::string_view context);
Mat4 display_matrix(const DisplayTransform& display);
Mat4 build_dropped_item_transform(const DisplayTransform& display, std::string_view facing);
Mat4 build_item_transform(const DisplayTransform& display, std::uint8_t rotation, std::string_view facing,
                          bool invisible);

// The slabs of the layers (missing ones still take their place), already through the matrix.
EntityGeometry generate_flat_item(const resource_pack::ResourcePack& pack, std::span<const std::string> layers,
                                  const Mat4& matrix);
// One quad per exposed side of every solid pixel, between the front and the back.
void generate_edges(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                    const std::string& texture, float front_z, float back_z, EntityGeometry& out);
void add_flat_face(EntityGeometry& out, const Vec3& normal, const Rectangle& rectangle, bool back,
                   const std::string& texture, float z);
void add_edge_quad(EntityGeometry& out, const Vec3& p0, const Vec3& p1, const Vec3& normal, const Rectangle& rectangle,
                   const std::string& texture);
void add_block_element(const resource_pack::ModelElement& element,
                       const std::unordered_map<std::string, std::string>& textures, EntityGeometry& out);

}  // namespace meshwright::mesher::entity::item_render
