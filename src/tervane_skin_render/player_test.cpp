/*
 * Checks texture sizes, camera limits and rendered frames using small painted skins. The helpers
 * fill and paint RGBA pixels, make textures of them and count the pixels of a BGRA frame that pass
 * a predicate, so the tests compare counts or whole frames and need no stored images. In the hat
 * and cape tests the base skin is red, so a bluish pixel must come from the part under test.
 */
#include "tervane_skin_render/player.hpp"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_skin_render::player {
namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

std::vector<std::uint8_t> filled(std::uint32_t width, std::uint32_t height, Rgba colour) {
  std::vector<std::uint8_t> pixels;
  for (std::uint32_t i = 0; i < width * height; ++i)
    pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
  return pixels;
}

// x1 and y1 are exclusive, and the rectangle must lie inside the picture.
void paint(std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
           std::uint32_t y1, Rgba colour) {
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      std::uint8_t* p = &pixels[(y * width + x) * 4];
      p[0] = colour.r;
      p[1] = colour.g;
      p[2] = colour.b;
      p[3] = colour.a;
    }
  }
}

// A red skin whose hat layer is blue with the given alpha.
// The test's own pictures are always well formed.
Texture texture(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
  auto made = Texture::make(width, height, std::move(pixels));
  // Throws because gtest's ASSERT macros return without a value and so do not fit a function that
  // returns a Texture.
  if (!made) throw std::logic_error("a test picture was refused");
  return *std::move(made);
}

Texture red_skin_with_hat(std::uint8_t hat_alpha) {
  auto pixels = filled(64, 64, {200, 0, 0, 255});
  // The outer head box starts at texel (32, 0) and unfolds to 32 × 16 texels.
  paint(pixels, 64, 32, 0, 64, 16, {0, 0, 200, hat_alpha});
  // Outer layers other than the hat stay see-through.
  paint(pixels, 64, 0, 32, 64, 48, {0, 0, 0, 0});
  // These two squares are the left trouser leg and sleeve; the left limbs' own texels, x 16 to 48,
  // stay red between them.
  paint(pixels, 64, 0, 48, 16, 64, {0, 0, 0, 0});
  paint(pixels, 64, 48, 48, 64, 64, {0, 0, 0, 0});
  return texture(64, 64, std::move(pixels));
}

std::size_t count(const Frame& frame, bool (*test)(const std::uint8_t*)) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < frame.pixels.size(); i += 4) n += test(&frame.pixels[i]) ? 1 : 0;
  return n;
}

bool covered(const std::uint8_t* bgra) { return bgra[3] == 255; }
// Shading scales all channels alike, so a colour with more red than blue cannot turn bluish, and
// grey fails the strict comparison.
bool bluish(const std::uint8_t* bgra) { return bgra[3] == 255 && bgra[0] > bgra[2]; }

TEST(PlayerTexture, refuses_empty_sizes_and_wrong_byte_counts) {
  EXPECT_FALSE(Texture::make(0, 4, {}));
  EXPECT_FALSE(Texture::make(4, 0, {}));
  // A 2 × 2 picture needs 16 bytes, so 15 and 17 are the nearest misses.
  EXPECT_FALSE(Texture::make(2, 2, std::vector<std::uint8_t>(15)));
  EXPECT_FALSE(Texture::make(2, 2, std::vector<std::uint8_t>(17)));
  EXPECT_TRUE(Texture::make(2, 2, std::vector<std::uint8_t>(16)));
}

TEST(PlayerRender, a_zero_size_gives_an_empty_frame_of_that_size) {
  const Frame frame = render({}, {}, 0, 30);
  EXPECT_TRUE(frame.pixels.empty());
  EXPECT_EQ(frame.width, 0u);
  EXPECT_EQ(frame.height, 30u);
}

TEST(PlayerRender, without_a_skin_the_figure_is_shaded_grey_and_opaque_or_empty) {
  // layers is on, yet without a skin no outer box is added, and the base boxes use the plain 176
  // grey.
  const Frame frame = render({.layers = true}, {.yaw = 0.5f, .pitch = 0.2f, .zoom = 1}, 80, 120);
  ASSERT_EQ(frame.pixels.size(), 80u * 120u * 4u);
  std::size_t figure = 0;
  for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
    const std::uint8_t* p = &frame.pixels[i];
    if (p[3] == 0) {
      EXPECT_EQ(p[0] + p[1] + p[2], 0);
      continue;
    }
    ++figure;
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
    EXPECT_GE(p[0], 97);  // 176 × 0.55
    EXPECT_LE(p[0], 176);
  }
  EXPECT_GT(figure, 800u);
}

TEST(PlayerRender, outer_texels_at_alpha_25_are_cut_out_and_26_are_drawn) {
  const Texture faint = red_skin_with_hat(25);
  const Texture solid = red_skin_with_hat(26);
  const Camera front{.yaw = 0, .pitch = 0.1f, .zoom = 1.5f};
  // At alpha 25 every hat texel is skipped without touching the depth buffer, so the red head
  // shows through.
  EXPECT_EQ(count(render({.skin = &faint, .layers = true}, front, 100, 150), bluish), 0u);
  EXPECT_GT(count(render({.skin = &solid, .layers = true}, front, 100, 150), bluish), 100u);
  // Without layers the hat is not drawn at all.
  EXPECT_EQ(count(render({.skin = &solid, .layers = false}, front, 100, 150), bluish), 0u);
}

TEST(PlayerRender, cameras_out_of_range_draw_as_their_clamped_values) {
  const Texture skin = red_skin_with_hat(255);
  const Figure figure{.skin = &skin, .layers = true};
  // Exact equality holds because clamped adds the same full turn to -0.5 as the expected yaw is
  // built from.
  EXPECT_EQ(render(figure, {.yaw = -0.5f, .pitch = 0, .zoom = 1}, 60, 90).pixels,
            render(figure, {.yaw = 6.2831855f - 0.5f, .pitch = 0, .zoom = 1}, 60, 90).pixels);
  EXPECT_EQ(render(figure, {.yaw = 1, .pitch = 3, .zoom = 9}, 60, 90).pixels,
            render(figure, {.yaw = 1, .pitch = 1.2f, .zoom = 2.5f}, 60, 90).pixels);
  const Camera c = Camera{.yaw = -0.5f, .pitch = -2, .zoom = 0.1f}.clamped();
  EXPECT_NEAR(c.yaw, 6.2831855f - 0.5f, 1e-5);
  EXPECT_EQ(c.pitch, -1.2f);
  EXPECT_EQ(c.zoom, 0.6f);
}

TEST(PlayerRender, a_double_size_skin_reads_the_same_texel_areas) {
  auto small = filled(64, 64, {0, 0, 0, 255});
  for (std::uint32_t y = 0; y < 64; ++y) {
    // x * 4 and y * 4 reach at most 252, so each texel gets a colour of its own within a byte.
    for (std::uint32_t x = 0; x < 64; ++x)
      paint(small, 64, x, y, x + 1, y + 1, {std::uint8_t(x * 4), std::uint8_t(y * 4), 90, 255});
  }
  std::vector<std::uint8_t> large(128 * 128 * 4);
  for (std::uint32_t y = 0; y < 128; ++y) {
    for (std::uint32_t x = 0; x < 128; ++x) {
      // Halving the coordinates repeats each small texel as a 2 × 2 block, matching the scale of
      // 128 / 64 = 2 that the model uses.
      for (int c = 0; c < 4; ++c) large[(y * 128 + x) * 4 + c] = small[((y / 2) * 64 + x / 2) * 4 + c];
    }
  }
  const Texture a = texture(64, 64, std::move(small));
  const Texture b = texture(128, 128, std::move(large));
  const Camera camera{.yaw = 0.7f, .pitch = 0.3f, .zoom = 1};
  const Frame fa = render({.skin = &a, .layers = false}, camera, 90, 120);
  const Frame fb = render({.skin = &b, .layers = false}, camera, 90, 120);
  std::size_t different = 0;
  // Offset 2 is red, which holds the texel column; neighbouring columns differ by 4. Of the 10800
  // pixels, fewer than 108 may differ.
  for (std::size_t i = 0; i < fa.pixels.size(); i += 4) different += fa.pixels[i + 2] != fb.pixels[i + 2] ? 1 : 0;
  // Rounding at texel edges may differ; the picture does not.
  EXPECT_LT(different, fa.pixels.size() / 4 / 100);
}

TEST(PlayerRender, capes_and_elytra_are_worn_only_with_a_cape_picture) {
  // Alpha 0 hides the hat, whose blue would otherwise be counted with the cape's.
  const Texture skin = red_skin_with_hat(0);
  const Texture cape = texture(64, 32, filled(64, 32, {0, 0, 220, 255}));
  const Camera back{.yaw = 3.1415927f, .pitch = 0.2f, .zoom = 1};
  const Frame bare = render({.skin = &skin}, back, 80, 120);
  EXPECT_EQ(count(bare, bluish), 0u);
  EXPECT_EQ(render({.skin = &skin, .elytra = true}, back, 80, 120).pixels, bare.pixels);
  EXPECT_GT(count(render({.skin = &skin, .cape = &cape}, back, 80, 120), bluish), 200u);
  const Frame wings = render({.skin = &skin, .cape = &cape, .elytra = true}, back, 80, 120);
  EXPECT_GT(count(wings, bluish), 200u);
  // Wings only add depth-tested triangles, so they cannot uncover a pixel the bare figure covers.
  EXPECT_GE(count(wings, covered), count(bare, covered));
}

TEST(PlayerRender, a_legacy_skin_is_drawn_as_in_the_modern_layout_with_mirrored_left_limbs) {
  // Each face of the right arm and leg has a colour of its own; the game draws a legacy skin's
  // left limbs as the mirror image of the right ones, outer sides outside.
  auto legacy = filled(64, 32, {0, 0, 0, 0});
  paint(legacy, 64, 0, 0, 32, 16, {90, 90, 90, 255});
  paint(legacy, 64, 16, 16, 40, 32, {200, 0, 0, 255});
  struct Face {
    std::uint32_t x0, y0, x1, y1;
    Rgba colour;
  };
  // Top, bottom, outer side, front, inner side, back; then where the left limb reads them.
  const std::vector<std::pair<Face, std::array<std::uint32_t, 2>>> faces = {
      {{44, 16, 48, 20, {10, 200, 10, 255}}, {36, 48}},  {{48, 16, 52, 20, {10, 10, 200, 255}}, {40, 48}},
      {{40, 20, 44, 32, {200, 200, 10, 255}}, {40, 52}}, {{44, 20, 48, 32, {10, 200, 200, 255}}, {36, 52}},
      {{48, 20, 52, 32, {200, 10, 200, 255}}, {32, 52}}, {{52, 20, 56, 32, {250, 120, 0, 255}}, {44, 52}},
      {{4, 16, 8, 20, {120, 250, 0, 255}}, {20, 48}},    {{8, 16, 12, 20, {0, 120, 250, 255}}, {24, 48}},
      {{0, 20, 4, 32, {250, 0, 120, 255}}, {24, 52}},    {{4, 20, 8, 32, {120, 0, 250, 255}}, {20, 52}},
      {{8, 20, 12, 32, {0, 250, 120, 255}}, {16, 52}},   {{12, 20, 16, 32, {60, 60, 160, 255}}, {28, 52}},
  };
  auto modern = filled(64, 64, {0, 0, 0, 0});
  for (const auto& [face, left] : faces) {
    paint(legacy, 64, face.x0, face.y0, face.x1, face.y1, face.colour);
    paint(modern, 64, face.x0, face.y0, face.x1, face.y1, face.colour);
    // The side faces trade places: the right arm's outer side at x 40 goes to the left arm's +x
    // side, also at x 40, and the inner side at x 48 goes to x 32. Each face is one flat colour,
    // so mirroring within it changes nothing.
    paint(modern, 64, left[0], left[1], left[0] + face.x1 - face.x0, left[1] + face.y1 - face.y0, face.colour);
  }
  paint(modern, 64, 0, 0, 32, 16, {90, 90, 90, 255});
  paint(modern, 64, 16, 16, 40, 32, {200, 0, 0, 255});
  const Texture old_skin = texture(64, 32, std::move(legacy));
  const Texture new_skin = texture(64, 64, std::move(modern));
  // The four angles look from the front, one side, the back and the other side, so the outer faces
  // of both arms are seen.
  for (const float yaw : {0.0f, 1.2f, 3.1415927f, 4.4f}) {
    const Camera camera{.yaw = yaw, .pitch = 0.3f, .zoom = 1};
    // Both pictures are 64 wide and so share a scale, which lets the frames match byte for byte.
    EXPECT_EQ(render({.skin = &old_skin}, camera, 80, 120).pixels, render({.skin = &new_skin}, camera, 80, 120).pixels)
        << yaw;
  }
}

}  // namespace
}  // namespace tervane_skin_render::player
