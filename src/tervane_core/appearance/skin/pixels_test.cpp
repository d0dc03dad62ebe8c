#include "tervane_core/appearance/skin/pixels.hpp"

#include <string>

#include <gtest/gtest.h>

#include "tervane_core/appearance/skin/test_pictures.hpp"
#include "tervane_image/jpeg.hpp"

namespace tervane_core::appearance::skin {
namespace {

using testing::filled;
using testing::paint;
using testing::patterned;
using testing::pixel;
using testing::png;
using testing::Rgba;

bool same(Rgba a, Rgba b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

TEST(SkinPixels, square_skins_come_back_unchanged_and_other_shapes_are_named) {
  const Pixels skin = patterned(64, 64);
  EXPECT_EQ(*skin_pixels(png(skin)), skin);
  const struct {
    std::uint32_t w, h;
    std::string message;
  } refused[] = {
      {64, 48, "not a usable skin picture: a skin is 64×64 or 64×32, not 64×48"},
      {96, 96, "not a usable skin picture: a skin is 64 pixels wide or a multiple of it, not 96"},
      {100, 50, "not a usable skin picture: a skin is 64 pixels wide or a multiple of it, not 100"},
  };
  for (const auto& c : refused) {
    auto result = skin_pixels(png(filled(c.w, c.h)));
    ASSERT_FALSE(result) << c.w << "x" << c.h;
    EXPECT_EQ(result.error().message(), c.message);
  }
}

TEST(SkinPixels, a_legacy_skin_gets_mirrored_second_limbs_and_a_transparent_rest) {
  for (std::uint32_t s : {1u, 2u}) {
    const Pixels legacy = patterned(64 * s, 32 * s);
    const Pixels up = *skin_pixels(png(legacy));
    ASSERT_EQ(up.width, 64 * s);
    ASSERT_EQ(up.height, 64 * s);
    EXPECT_TRUE(same(pixel(up, 3 * s, 5 * s), pixel(legacy, 3 * s, 5 * s)));
    // Rectangle 3: (0, 20) 4×12 to (24, 52), mirrored column by column.
    for (std::uint32_t k = 0; k < 4 * s; ++k) {
      EXPECT_TRUE(same(pixel(up, 24 * s + 4 * s - 1 - k, 52 * s + 7), pixel(legacy, k, 20 * s + 7))) << k;
    }
    // Rectangle 7: (44, 16) 4×4 to (36, 48).
    EXPECT_TRUE(same(pixel(up, 36 * s + 4 * s - 1, 48 * s), pixel(legacy, 44 * s, 16 * s)));
    // Outside the copied areas the new half stays transparent.
    EXPECT_TRUE(same(pixel(up, 0, 48 * s), Rgba{}));
    EXPECT_TRUE(same(pixel(up, 60 * s, 60 * s), Rgba{}));
  }
}

TEST(SkinPixels, an_opaque_legacy_hat_is_cleared_and_one_translucent_pixel_keeps_it) {
  Pixels legacy = filled(64, 32, {10, 20, 30, 255});
  EXPECT_TRUE(same(pixel(*skin_pixels(png(legacy)), 40, 8), Rgba{}));
  paint(legacy, 63, 15, 64, 16, {10, 20, 30, 254});
  EXPECT_TRUE(same(pixel(*skin_pixels(png(legacy)), 40, 8), Rgba{10, 20, 30, 255}));
  // A 64×64 skin keeps an opaque hat.
  EXPECT_TRUE(same(pixel(*skin_pixels(png(filled(64, 64, {1, 2, 3, 255}))), 40, 8), Rgba{1, 2, 3, 255}));
}

TEST(CapePixels, accepts_the_cape_layouts_and_names_the_others) {
  const Pixels old = patterned(22, 17);
  const Pixels placed = *cape_pixels(png(old));
  EXPECT_EQ(placed.width, 64u);
  EXPECT_EQ(placed.height, 32u);
  EXPECT_TRUE(same(pixel(placed, 21, 16), pixel(old, 21, 16)));
  EXPECT_TRUE(same(pixel(placed, 22, 0), Rgba{}));
  EXPECT_TRUE(cape_pixels(png(filled(128, 64))));
  for (auto [w, h] : {std::pair{22u, 16u}, {64u, 64u}, {32u, 16u}}) {
    auto refused = cape_pixels(png(filled(w, h)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "not a usable skin picture: a cape is 64×32 or a multiple of it, not " +
                                             std::to_string(w) + "×" + std::to_string(h));
  }
}

TEST(SkinDecode, refuses_oversized_input_before_decoding_and_oversized_pictures_in_the_decoder) {
  std::vector<std::uint8_t> big(picture_limit + 1, 0);
  EXPECT_EQ(decode(big).error().message(), "not a usable skin picture: the file is too large");
  big.resize(picture_limit);
  EXPECT_NE(decode(big).error().message(), "not a usable skin picture: the file is too large");
  EXPECT_FALSE(decode(png(filled(4097, 1))));
  EXPECT_TRUE(decode(png(filled(4096, 1))));
  EXPECT_FALSE(decode(std::vector<std::uint8_t>{'n', 'o', 'p', 'e'}));
}

TEST(SkinDecode, reads_other_formats_as_opaque_pixels) {
  tervane_image::RgbPicture rgb{64, 64, std::vector<std::uint8_t>(64 * 64 * 3, 128)};
  const auto jpeg = *tervane_image::encode_jpeg(rgb, 95);
  const Pixels decoded = *skin_pixels(jpeg);
  EXPECT_EQ(decoded.width, 64u);
  EXPECT_EQ(pixel(decoded, 10, 10).a, 255);
}

TEST(SkinShape, the_slim_strip_decides_and_odd_shapes_are_wide) {
  Pixels skin = filled(64, 64, {0, 0, 0, 255});
  paint(skin, 54, 20, 56, 32, {});
  EXPECT_TRUE(looks_slim(skin));
  paint(skin, 55, 31, 56, 32, {0, 0, 0, 1});
  EXPECT_FALSE(looks_slim(skin));
  EXPECT_FALSE(looks_slim(filled(64, 32)));
  EXPECT_FALSE(looks_slim(filled(32, 32)));
}

TEST(SkinFace, scales_cells_and_draws_the_hat_over_the_face) {
  Pixels skin = filled(64, 64);
  paint(skin, 8, 8, 16, 16, {200, 100, 50, 255});
  paint(skin, 9, 8, 10, 9, {1, 2, 3, 255});
  EXPECT_EQ(face(skin, 0).width, 1u);
  const Pixels big = face(skin, 16);
  ASSERT_EQ(big.width, 16u);
  // The face cell (1, 0) covers output pixels 2 and 3 of the first two rows.
  EXPECT_TRUE(same(pixel(big, 2, 1), Rgba{1, 2, 3, 255}));
  EXPECT_TRUE(same(pixel(big, 4, 0), Rgba{200, 100, 50, 255}));
  paint(skin, 40, 8, 41, 9, {0, 0, 255, 255});
  EXPECT_TRUE(same(pixel(face(skin, 8), 0, 0), Rgba{0, 0, 255, 255}));
  EXPECT_TRUE(same(pixel(face(skin, 8), 5, 5), Rgba{200, 100, 50, 255}));
  // Half a hat over the face: the colours blend.
  paint(skin, 42, 8, 43, 9, {0, 0, 0, 128});
  const Rgba blended = pixel(face(skin, 8), 2, 0);
  EXPECT_EQ(blended.a, 255);
  EXPECT_EQ(blended.r, 100);  // 200 × (127/255), rounded
  EXPECT_TRUE(same(pixel(face(filled(64, 32), 8), 0, 0), Rgba{}));
}

TEST(SkinLook, from_loaded_decodes_both_and_passes_on_the_first_failure) {
  LoadedSkin loaded{Texture{"a", png(filled(64, 32, {1, 1, 1, 255}))}, Texture{"b", png(filled(64, 32))},
                    SkinModel::Slim};
  auto look = AccountLook::from_loaded(loaded);
  ASSERT_TRUE(look);
  EXPECT_EQ(look->skin->height, 64u);
  EXPECT_EQ(look->cape->height, 32u);
  EXPECT_EQ(look->model, SkinModel::Slim);
  loaded.cape->png = png(filled(64, 64));
  EXPECT_FALSE(AccountLook::from_loaded(loaded));
  EXPECT_EQ(*AccountLook::from_loaded({}), AccountLook{});
}

}  // namespace
}  // namespace tervane_core::appearance::skin
