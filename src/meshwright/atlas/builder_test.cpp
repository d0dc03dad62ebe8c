/*
 * Builds small atlases and checks where textures land, how large the image gets and what happens
 * when space runs out. Most textures are plain blocks of one colour, because those tests look at
 * regions and sizes, while the checkerboard is used where single pixels matter. Builds consume
 * their builder, so a named one is asked whether it fits first and then moved from.
 */
#include "meshwright/atlas/builder.hpp"

#include <set>

#include <gtest/gtest.h>

namespace meshwright::atlas::builder {
namespace {

resource_pack::TextureData coloured(std::uint32_t width, std::uint32_t height, std::uint8_t red) {
  std::vector<std::uint8_t> pixels;
  // Each pixel is opaque and takes four bytes, so the buffer matches the size given to make.
  for (std::uint32_t i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {red, 0, 0, 255});
  return resource_pack::TextureData::make(width, height, std::move(pixels));
}

TEST(AtlasBuilder, NoTexturesGiveAWhiteTile) {
  auto atlas = AtlasBuilder{}.build();
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->width, 16u);
  EXPECT_TRUE(atlas->regions.empty());
  EXPECT_EQ(atlas->data, std::vector<std::uint8_t>(16 * 16 * 4, 255));
}

TEST(AtlasBuilder, PaddingRepeatsEdgePixelsAroundTheRegion) {
  auto missing = missing_texture();
  EXPECT_EQ(missing.pixels[0], 248);
  // Byte 32 is the red of column 8 in the first row, where the checkerboard turns black.
  EXPECT_EQ(missing.pixels[8 * 4], 0);
  auto atlas = AtlasBuilder{.textures = {{kMissing, missing}}}.build();
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->width, 64u);
  EXPECT_EQ(atlas->regions.at(kMissing), (AtlasRegion{1 / 64.f, 1 / 64.f, 17 / 64.f, 17 / 64.f}));
  auto pixel = [&](int x, int y) { return atlas->data[(y * 64 + x) * 4]; };
  // The texture starts at (1, 1). The next three pixels are padding at the corner, the top and the
  // left, and all repeat its first pixel. Atlas column 9 is texture column 8, the first black one.
  EXPECT_EQ(pixel(1, 1), 248);
  EXPECT_EQ(pixel(0, 0), 248);
  EXPECT_EQ(pixel(1, 0), 248);
  EXPECT_EQ(pixel(0, 1), 248);
  EXPECT_EQ(pixel(9, 1), 0);
}

TEST(AtlasBuilder, TallerFirstThenByNameAndGrowingInPowersOfTwo) {
  auto atlas =
      AtlasBuilder{.textures = {{"b", coloured(16, 16, 1)}, {"a", coloured(16, 16, 2)}, {"c", coloured(16, 32, 3)}}}
          .build();
  ASSERT_TRUE(atlas);
  // The padded tiles are 18 wide and share one row of a 64 atlas, at x = 0, 18 and 36, so u_min
  // alone shows the order.
  EXPECT_LT(atlas->regions.at("c").u_min, atlas->regions.at("a").u_min);
  EXPECT_LT(atlas->regions.at("a").u_min, atlas->regions.at("b").u_min);

  auto wide = AtlasBuilder{.textures = {{"wide", coloured(64, 32, 1)}}}.build();
  ASSERT_TRUE(wide);
  // Padding makes the texture 66 wide, just over a 64 edge, so the size has to double.
  EXPECT_EQ(wide->width, 128u);
}

TEST(AtlasBuilder, TexturesThatDoNotFitFailWithTheLimit) {
  // A limit of 32 is below the smallest size tried, so no packing takes place.
  auto failed = AtlasBuilder{.textures = {{"big", coloured(64, 64, 1)}}, .max_size = 32}.build();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(), "Atlas building error: Failed to pack 1 textures into 32x32 atlas");
  auto too_wide = AtlasBuilder{.textures = {{"big", coloured(128, 1, 1)}}, .max_size = 128}.build();
  ASSERT_FALSE(too_wide);  // 130 padded pixels never fit a 128 edge
}

TEST(AtlasBuilder, OptionalTexturesLeftOutWhenNotAllFit) {
  // A 64 x 64 atlas holds nine 16 x 16 textures padded to 18 x 18: three rows of three.
  auto squares = [](std::initializer_list<const char*> names) {
    std::map<std::string, resource_pack::TextureData> textures;
    for (const char* name : names) textures.emplace(name, coloured(16, 16, 1));
    return textures;
  };
  const auto ten = squares({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  struct Case {
    const char* what;
    std::map<std::string, resource_pack::TextureData> textures;
    std::vector<std::string> optional;
    // These are the names that must have no region; an empty set also means that fits() must be
    // true.
    std::set<std::string> left_out;
  };
  auto with = [](std::map<std::string, resource_pack::TextureData> textures, const char* name,
                 resource_pack::TextureData texture) {
    textures.insert_or_assign(name, std::move(texture));
    return textures;
  };
  // In the last case j is 102 wide with padding and cannot fit a 64 edge. Dropping it leaves nine
  // squares, so i stays although it comes later in the optional list.
  const std::vector<Case> cases{
      {"all fit: none left out", squares({"a", "b"}), {"a", "b"}, {}},
      {"one too many: the last named", ten, {"b", "j", "c"}, {"c"}},
      {"three too many",
       with(with(ten, "k", coloured(16, 16, 1)), "l", coloured(16, 16, 1)),
       {"a", "b", "c", "d"},
       {"b", "c", "d"}},
      {"one too large on its own goes first", with(ten, "j", coloured(100, 1, 1)), {"j", "i"}, {"j"}},
  };
  for (const auto& c : cases) {
    // The textures are copied because the build empties its own, and their names are still needed
    // for the region checks.
    AtlasBuilder builder{.textures = c.textures, .max_size = 64, .optional = c.optional};
    EXPECT_EQ(builder.fits(), c.left_out.empty()) << c.what;
    auto atlas = std::move(builder).build();
    ASSERT_TRUE(atlas) << c.what;
    EXPECT_EQ(atlas->width, 64u) << c.what;
    for (const auto& [name, texture] : c.textures)
      EXPECT_EQ(atlas->regions.contains(name), !c.left_out.contains(name)) << c.what << ": " << name;
  }
  // What is not optional must fit all the same.
  auto failed =
      AtlasBuilder{.textures = with(ten, "k", coloured(16, 16, 1)), .max_size = 64, .optional = {"a"}}.build();
  // Leaving out a still leaves ten squares for nine places. The message says 11 because it counts
  // what was handed in.
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(), "Atlas building error: Failed to pack 11 textures into 64x64 atlas");
}

}  // namespace
}  // namespace meshwright::atlas::builder
