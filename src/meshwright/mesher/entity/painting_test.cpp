/*
 * Checks the boards built for painting variants and the winding of single quads. The first test
 * runs geometry() over a table of variants and compares quad counts and face textures; the second
 * calls face() directly, with and without a mirroring matrix.
 */
#include "meshwright/mesher/entity/painting.hpp"

#include <gtest/gtest.h>

#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::entity::painting {
namespace {

resource_pack::ResourcePack painting_pack() {
  auto pack = testing::tiny_pack();
  pack.paintings.emplace("minecraft:kebab", tervane_block_assets::PaintingVariant{1, 1, "minecraft:painting/kebab"});
  pack.paintings.emplace("minecraft:fighters",
                         tervane_block_assets::PaintingVariant{4, 2, "minecraft:painting/fighters"});
  // With no columns the cell loops add nothing, so the front quad alone remains.
  pack.paintings.emplace("minecraft:void", tervane_block_assets::PaintingVariant{0, 3, "minecraft:painting/void"});
  pack.paintings.emplace("mod:kebab", tervane_block_assets::PaintingVariant{2, 2, "mod:painting/kebab"});
  return pack;
}

// The result points at the row, so the row must outlive it. An absent variant leaves the variable
// unset.
bindings::Bound with_variant(const bindings::Binding& row, std::optional<std::string> variant) {
  bindings::Bound bound;
  bound.binding = &row;
  bound.entity = true;
  if (variant) bound.vars.emplace("variant", *variant);
  return bound;
}

// The count is one front, a back per cell and a strip per cell side on the rim: 4 by 2 gives 1 + 8
// + 12 = 21, 2 by 2 gives 1 + 4 + 8 = 13, and 1 by 1 gives 1 + 1 + 4 = 6.
TEST(Painting, BoardsHaveAFrontAndACellOfBackAndEdgesEach) {
  auto pack = painting_pack();
  const bindings::Binding row;
  const struct {
    std::optional<std::string> variant;
    std::optional<std::size_t> quads;
    std::string front;
  } cases[] = {
      {"minecraft:fighters", 21, "minecraft:painting/fighters"},
      {"kebab", 6, "minecraft:painting/kebab"},
      {"minecraft:kebab", 6, "minecraft:painting/kebab"},
      {"mod:kebab", 13, "mod:painting/kebab"},
      {"void", 1, "minecraft:painting/void"},
      {"unknown", std::nullopt, ""},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant.value_or("absent"));
    auto board = geometry(pack, with_variant(row, c.variant), model::Mat4{});
    ASSERT_EQ(board.has_value(), c.quads.has_value());
    if (!board) continue;
    EXPECT_EQ(board->faces.size(), *c.quads);
    EXPECT_EQ(board->vertices.size(), 4 * *c.quads);
    EXPECT_EQ(board->faces[0], (model::EntityFaceTexture{c.front, false}));
    for (std::size_t k = 1; k < board->faces.size(); ++k)
      EXPECT_EQ(board->faces[k], (model::EntityFaceTexture{"minecraft:painting/back", false}));
  }
}

// Mirroring z turns the normal to -z but leaves the square, at z = 0, where it was, so face()
// emits corners 0, 3, 2, 1. The second vertex then has x = 0 instead of 1, while the indices stay
// the same.
TEST(Painting, FacesKeepTheirWindingUnderMirroring) {
  const Corners square{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
  const Coordinates uv{{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
  const struct {
    model::Mat4 matrix;
    float first_x_of_second;
  } cases[] = {{model::Mat4{}, 1}, {model::Mat4::scale(1, 1, -1), 0}};
  for (const auto& c : cases) {
    model::EntityGeometry out;
    face(out, c.matrix, square, uv, {0, 0, 1}, "t", true);
    ASSERT_EQ(out.vertices.size(), 4u);
    EXPECT_EQ(out.vertices[1].position[0], c.first_x_of_second);
    EXPECT_EQ(out.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(out.faces[0].blended);
  }
}

}  // namespace
}  // namespace meshwright::mesher::entity::painting
