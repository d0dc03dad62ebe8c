/*
 * Checks, pixel by pixel, the pictures composed for banners, decorated pots and villagers, and the
 * parsing of the names and texts that choose their layers. The pictures are at most three pixels
 * wide, so each expected colour can be worked out by hand. The banner, pot and villager tests each
 * build their own pack through composing_pack, which puts the needed layers on top of the tiny
 * pack, so no state passes between tests. The bare tiny pack then serves as the case where the
 * base picture is absent and no result may come back.
 */
#include <gtest/gtest.h>

#include "meshwright/mesher/entity/banner.hpp"
#include "meshwright/mesher/entity/decorated_pot.hpp"
#include "meshwright/mesher/entity/render.hpp"
#include "meshwright/mesher/entity/villager_texture.hpp"
#include "meshwright/testing/pictures.hpp"
#include "meshwright/testing/tiny_pack.hpp"

namespace meshwright::mesher::entity {
namespace {

using Rgba = std::array<std::uint8_t, 4>;
using testing::filled;
using testing::pixel_at;

// Lookup is by exact, case-sensitive name: "Red" misses although "red" is known. An unknown or
// empty name gives the same colour as "white" rather than an error.
TEST(ComposedTexture, DyeNamesAreExactAndFallBackToWhite) {
  const struct {
    std::string_view name;
    std::array<std::uint8_t, 3> colour;
  } cases[] = {
      {"red", {176, 46, 38}},   {"light_blue", {58, 179, 218}}, {"black", {29, 29, 33}}, {"white", {249, 255, 254}},
      {"Red", {249, 255, 254}}, {"crimson", {249, 255, 254}},   {"", {249, 255, 254}},
  };
  // The name is streamed into the message because a failure inside the loop would otherwise not
  // tell which row broke.
  for (const auto& c : cases) EXPECT_EQ(render::dye_diffuse(c.name), c.colour) << c.name;
}

// An item is split at its first colon, so "border:blue:x" gives the pattern "border" and the
// colour "blue:x". "bad" has no colon and is dropped, as is the empty item after a trailing comma.
// Blanks are cut only at the outer ends of an item, so " cross : lime " keeps the inner ones in
// "cross " and " lime".
TEST(ComposedTexture, PatternTextsKeepItemsWithAColon) {
  const struct {
    std::string_view text;
    banner::Patterns patterns;
  } cases[] = {
      {"stripe_top:red,bad,border:blue:x", {{"stripe_top", "red"}, {"border", "blue:x"}}},
      {" cross : lime ,", {{"cross ", " lime"}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(banner::parse_patterns(c.text), c.patterns) << c.text;
  // The odd colour kept by the parser does no harm later: it is no known dye name, so it is dyed
  // white.
  EXPECT_EQ(render::dye_diffuse("blue:x"), render::dye_diffuse("white"));
}

// The mask's colour scales the dye and its alpha sets how much of the result replaces the picture.
// A mask grey of 128 gives 176 * 128 / 255 = 88 for red, and a white mask with alpha 128 over
// opaque black reaches the same 88 through blending. An alpha of 2 must change nothing; blending
// it would already lift the first channel from 10 to 11.
TEST(ComposedTexture, MasksDyeWhereTheyCoverAndOnlyWhereBothPicturesAre) {
  const std::array<std::uint8_t, 3> red{176, 46, 38};
  const struct {
    const char* what;
    Rgba picture;
    Rgba mask;
    Rgba result;
  } cases[] = {
      {"faint mask", {10, 20, 30, 255}, {255, 255, 255, 2}, {10, 20, 30, 255}},
      {"full mask over nothing", {10, 20, 30, 0}, {128, 128, 128, 255}, {88, 23, 19, 255}},
      {"full white mask", {10, 20, 30, 255}, {255, 255, 255, 255}, {176, 46, 38, 255}},
      {"half mask over opaque", {0, 0, 0, 255}, {255, 255, 255, 128}, {88, 23, 19, 255}},
  };
  for (const auto& c : cases) {
    // A fresh picture for each row, since the mask is applied in place.
    auto picture = filled(1, 1, c.picture);
    banner::apply_pattern_mask(picture, filled(1, 1, c.mask), red);
    EXPECT_EQ(pixel_at(picture, 0, 0), c.result) << c.what;
  }

  // Different sizes on purpose: 2x2 against 3x1 overlap in a 2x1 strip, so the top row is dyed and
  // the second row stays black. The unequal widths also show that each picture is addressed with
  // its own row length.
  auto small = filled(2, 2, {0, 0, 0, 255});
  auto large = filled(3, 1, {255, 255, 255, 255});
  banner::apply_pattern_mask(small, large, red);
  EXPECT_EQ(pixel_at(small, 1, 0), (Rgba{176, 46, 38, 255}));
  EXPECT_EQ(pixel_at(small, 0, 1), (Rgba{0, 0, 0, 255}));  // below the mask

  // A picture whose pixel bytes are short of its size is left alone where they are missing.
  auto short_picture = filled(2, 1, {0, 0, 0, 255});
  // Two pixels need 8 bytes. With 6 left, the first pixel is whole and the second has only bytes 4
  // and 5.
  short_picture.pixels.resize(6);
  banner::apply_pattern_mask(short_picture, large, red);
  EXPECT_EQ(short_picture.pixels[0], 176);
  // Byte 5 is the green of the cut pixel. It stays 0 because a pixel is skipped as a whole, not
  // written as far as its bytes reach.
  EXPECT_EQ(short_picture.pixels[5], 0);
}

// Adds the layers the composing tests need, all 2x2. Some names are left out deliberately, such as
// the heart pottery pattern and the taiga villager type, so that the tests can ask for a layer
// that isn't there.
resource_pack::ResourcePack composing_pack() {
  auto pack = testing::tiny_pack();
  // Fully transparent, so the black expected at (1, 1) of the banner can come only from the dyed
  // base mask.
  pack.add_texture("minecraft", "entity/banner/banner_base", filled(2, 2, {0, 0, 0, 0}));
  pack.add_texture("minecraft", "entity/banner/base", filled(2, 2, {255, 255, 255, 255}));
  auto stripe = filled(2, 2, {0, 0, 0, 0});
  // Only the top left pixel is covered, which lets a test tell a pixel under the pattern from one
  // beside it. The pot pattern reuses this picture.
  testing::set_pixel(stripe, 0, 0, {255, 255, 255, 255});
  pack.add_texture("minecraft", "entity/banner/stripe_top", stripe);
  pack.add_texture("minecraft", "entity/decorated_pot/decorated_pot_side", filled(2, 2, {100, 100, 100, 255}));
  pack.add_texture("minecraft", "entity/decorated_pot/angler_pottery_pattern", stripe);
  pack.add_texture("minecraft", "entity/villager/villager", filled(2, 2, {50, 50, 50, 255}));
  auto scarf = filled(2, 2, {0, 0, 0, 0});
  // Bottom right, away from the corner that the villager test also reads, so the biome layer shows
  // in one of the two pixels only.
  testing::set_pixel(scarf, 1, 1, {0, 0, 200, 255});
  pack.add_texture("minecraft", "entity/villager/type/plains", scarf);
  // A solid red picture that must never show up: the "none" profession has to be passed over even
  // though the pack holds a texture for it.
  pack.add_texture("minecraft", "entity/villager/profession/none", filled(2, 2, {255, 0, 0, 255}));
  pack.add_texture("minecraft", "entity/villager/profession/farmer", filled(2, 2, {255, 0, 0, 255}));
  return pack;
}

// Order matters here: the base is dyed black first and the red stripe goes over it, so (0, 0) ends
// red and (1, 1) stays black. The "missing" pattern has no texture and is skipped without failing
// the whole banner.
TEST(ComposedTexture, BannersDyeTheBaseThenEachPatternInTurn) {
  auto pack = composing_pack();
  auto banner = banner::composite_banner_texture(pack, "black", {{"stripe_top", "red"}, {"missing", "blue"}});
  // ASSERT rather than EXPECT, because the lines below dereference the optional and must not run
  // when it is empty.
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->width, 2u);
  EXPECT_FALSE(banner->is_animated);
  EXPECT_EQ(pixel_at(*banner, 0, 0), (Rgba{176, 46, 38, 255}));
  EXPECT_EQ(pixel_at(*banner, 1, 1), (Rgba{29, 29, 33, 255}));
  // Without the banner pictures there is no result at all, unlike a missing pattern.
  EXPECT_FALSE(banner::composite_banner_texture(testing::tiny_pack(), "black", {}));
}

// The list holds five items for four sides: "brick" and the empty item both mean a plain side yet
// still use up their slot, so heart lands in the fourth, and the skull item after it is ignored.
TEST(ComposedTexture, PotSidesCarryTheirSherds) {
  auto block = types::InputBlock::make("minecraft:decorated_pot")
                   .with_property("sherds",
                                  "minecraft:angler_pottery_sherd,brick,,minecraft:heart_pottery_sherd,"
                                  "skull_pottery_sherd");
  const std::array<std::optional<std::string>, 4> expected{"angler", std::nullopt, std::nullopt, "heart"};
  EXPECT_EQ(decorated_pot::patterns(block), expected);
  // A block without the property gives four plain sides.
  EXPECT_EQ(decorated_pot::patterns(types::InputBlock::make("minecraft:decorated_pot")),
            (std::array<std::optional<std::string>, 4>{}));

  auto pack = composing_pack();
  auto angler = decorated_pot::composite_side(pack, "angler");
  ASSERT_TRUE(angler);
  EXPECT_EQ(pixel_at(*angler, 0, 0), (Rgba{255, 255, 255, 255}));
  // The pattern is transparent here, so the side's grey 100 shows through unchanged.
  EXPECT_EQ(pixel_at(*angler, 1, 0), (Rgba{100, 100, 100, 255}));
  auto heart = decorated_pot::composite_side(pack, "heart");  // no pattern: the plain side
  ASSERT_TRUE(heart);
  EXPECT_EQ(pixel_at(*heart, 0, 0), (Rgba{100, 100, 100, 255}));
  EXPECT_FALSE(decorated_pot::composite_side(testing::tiny_pack(), "angler"));
}

// Layers go on in the order villager, type, profession: the solid farmer picture hides the scarf
// at (1, 1), which "none" and an empty profession leave visible.
TEST(ComposedTexture, VillagersWearTheirBiomeAndProfession) {
  auto pack = composing_pack();
  const struct {
    std::string_view type, profession;
    Rgba corner, scarf;
  } cases[] = {
      {"plains", "none", {50, 50, 50, 255}, {0, 0, 200, 255}},
      {"plains", "", {50, 50, 50, 255}, {0, 0, 200, 255}},
      {"plains", "farmer", {255, 0, 0, 255}, {255, 0, 0, 255}},
      {"taiga", "none", {50, 50, 50, 255}, {50, 50, 50, 255}},  // no such type: nothing added
  };
  for (const auto& c : cases) {
    auto villager = villager_texture::composite_villager_texture(pack, c.type, c.profession);
    ASSERT_TRUE(villager);
    EXPECT_EQ(pixel_at(*villager, 0, 0), c.corner) << c.type << "/" << c.profession;
    EXPECT_EQ(pixel_at(*villager, 1, 1), c.scarf) << c.type << "/" << c.profession;
  }
  EXPECT_FALSE(villager_texture::composite_villager_texture(testing::tiny_pack(), "plains", "none"));

  // Blending onto a fully transparent pixel must keep the layer's colour and alpha. Weighting the
  // colour by alpha without dividing it out again would turn 40 into 40 * 128 / 255 = 20.
  auto clear = filled(1, 1, {0, 0, 0, 0});
  villager_texture::alpha_over(clear, filled(1, 1, {40, 80, 120, 128}));
  const Rgba expected{40, 80, 120, 128};  // straight alpha: the layer's own colour
  // A tolerance of 1 leaves room for the rounding of the float blend.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(pixel_at(clear, 0, 0)[i], expected[i], 1) << i;
}

}  // namespace
}  // namespace meshwright::mesher::entity
