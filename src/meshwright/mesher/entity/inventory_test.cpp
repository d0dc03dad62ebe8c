/*
 * Checks the inventory panel's pixels, its quad and the icon lookup against a small pack built in
 * memory. Each test makes its pack first and then a resolver over it, and compares exact colours
 * at chosen pixels, so a wrong slot position or a wrong texture shows up as a wrong colour.
 */
#include "meshwright/mesher/entity/inventory.hpp"

#include <gtest/gtest.h>

#include "meshwright/testing/pictures.hpp"
#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::entity::inventory {
namespace {

using Rgba = std::array<std::uint8_t, 4>;
// What a grid slot shows when nothing was drawn in it, since the grid starts fully transparent.
constexpr Rgba clear{0, 0, 0, 0};
constexpr Rgba stone{120, 0, 0, 255};  // the tiny pack's stone
constexpr Rgba dirt{90, 60, 30, 255};

// Dirt is given only a block model here, so finding its icon exercises the fallback from item to
// block. The screen is plain grey except for row 125, whose own colour lets a test see where that
// row ends up in the panel.
resource_pack::ResourcePack pack_with(bool screen) {
  auto pack = testing::tiny_pack();
  pack.add_texture("minecraft", "block/dirt", testing::filled(16, 16, dirt));
  resource_pack::BlockModel model;
  model.textures = {{"all", "minecraft:block/dirt"}};
  pack.add_model("minecraft", "block/dirt", model);
  if (screen) {
    auto background = testing::filled(256, 256, {198, 198, 198, 255});
    for (std::uint32_t x = 0; x < 256; ++x) testing::set_pixel(background, x, 125, {1, 2, 3, 255});
    pack.add_texture("minecraft", "gui/container/generic_54", background);
  }
  return pack;
}

TEST(Inventory, ItemsFillTheirSlotsInReadingOrder) {
  // The second case pins down the id rules: blanks and a count after the colon are dropped, while
  // "minecraft:stone" is cut to "minecraft" and, like the unknown "mud", leaves its slot clear.
  // The last case has 100001 slots and must stop at the row limit.
  const struct {
    bool screen;
    std::string items;
    std::uint32_t width, height;
    std::vector<Rgba> slots;  // the middle of slots 0, 1, 2, ...
  } cases[] = {
      {false, "stone,,dirt", 144, 16, {stone, clear, dirt}},
      {false, " stone:64 ,minecraft:stone,mud", 144, 16, {stone, clear, clear}},
      {false, "stone,,,,,,,,,dirt", 144, 32, {stone}},
      {false, "", 144, 16, {clear}},
      {true, "stone,,dirt", 176, 78, {stone, {198, 198, 198, 255}, dirt}},
      {true, std::string(26, ','), 176, 78, {}},   // 27 items
      {true, std::string(27, ','), 176, 132, {}},  // 28 items
      {false, std::string(100000, ','), 144, 16 * max_grid_rows, {}},
  };
  for (const auto& c : cases) {
    // Shortened because one case is 100000 characters long.
    SCOPED_TRACE(c.items.substr(0, 40));
    auto pack = pack_with(c.screen);
    resolver::ModelResolver models(pack);
    auto hologram = render_inventory_hologram(pack, models, c.items);
    ASSERT_TRUE(hologram);
    EXPECT_EQ(hologram->panel.width, c.width);
    EXPECT_EQ(hologram->panel.height, c.height);
    EXPECT_EQ(hologram->panel.pixels.size(), std::size_t{c.width} * c.height * 4);
    for (std::size_t k = 0; k < c.slots.size(); ++k) {
      const auto column = static_cast<std::uint32_t>(k % 9), row = static_cast<std::uint32_t>(k / 9);
      // Repeats the renderer's slot layout, so a change to the spacing there has to be made here
      // too.
      const std::uint32_t x = c.screen ? column * 18 + 8 : column * 16, y = c.screen ? row * 18 + 18 : row * 16;
      EXPECT_EQ(testing::pixel_at(hologram->panel, x + 8, y + 8), c.slots[k]) << k;
    }
    // The screen's bottom rows follow the slots it keeps.
    if (c.screen) {
      // Row 125 moves up to 71 in the short panel and stays in place in the tall one.
      EXPECT_EQ(testing::pixel_at(hologram->panel, 0, c.height == 78 ? 71 : 125), (Rgba{1, 2, 3, 255}));
    }
  }
}

TEST(Inventory, ThePanelFloatsAboveTheBlockOnBothSides) {
  auto pack = pack_with(true);
  resolver::ModelResolver models(pack);
  auto hologram = render_inventory_hologram(pack, models, "stone");
  ASSERT_TRUE(hologram);
  const auto& v = hologram->geometry.vertices;
  ASSERT_EQ(v.size(), 8u);
  EXPECT_FLOAT_EQ(v[1].position[0] - v[0].position[0], 0.8f);
  // One item on the screen gives a 176 x 78 panel, so the height is 0.8 * 78 / 176 = 0.3545.
  EXPECT_NEAR(v[0].position[1] - v[3].position[1], 0.3545f, 1e-4f);
  EXPECT_FLOAT_EQ(v[3].position[1], 1.05f);
  // Vertices 4 to 7 belong to the second side.
  EXPECT_EQ(v[4].normal, (model::Vec3{0, 0, -1}));
  EXPECT_EQ(hologram->geometry.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6}));
  EXPECT_EQ(hologram->geometry.faces, (std::vector<model::EntityFaceTexture>{{"", true}, {"", true}}));
}

TEST(Inventory, IconsComeFromTheItemModelThenTheBlockModel) {
  auto pack = pack_with(false);
  resource_pack::BlockModel apple;
  // Both names are ones the lookup accepts; "layer0" must win although "particle" is listed first.
  apple.textures = {{"particle", "item/apple_p"}, {"layer0", "item/apple"}};
  pack.add_model("minecraft", "item/apple", apple);
  resolver::ModelResolver models(pack);
  EXPECT_EQ(resolve_item_icon(models, "minecraft:apple"), "item/apple");
  EXPECT_EQ(resolve_item_icon(models, "stone"), "minecraft:block/stone");
  EXPECT_EQ(resolve_item_icon(models, "nothing"), std::nullopt);

  // Icons are scaled to 16 x 16 by nearest sampling and clipped at the panel's edges.
  auto panel = testing::filled(20, 20, clear);
  // Each of the four icon pixels covers 8 x 8 panel pixels. Drawn at (10, -4), the clear one
  // starts at (18, 4), so (19, 3) just above it is still opaque.
  auto icon = testing::filled(2, 2, {10, 20, 30, 255});
  testing::set_pixel(icon, 1, 1, {0, 0, 0, 0});
  blit_texture(panel, 10, -4, icon);
  EXPECT_EQ(testing::pixel_at(panel, 10, 0), (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(testing::pixel_at(panel, 18, 4), clear);  // the icon's clear quarter
  EXPECT_EQ(testing::pixel_at(panel, 19, 3), (Rgba{10, 20, 30, 255}));
}

}  // namespace
}  // namespace meshwright::mesher::entity::inventory
