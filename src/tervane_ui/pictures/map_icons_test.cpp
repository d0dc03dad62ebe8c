/*
 * Checks the icon pictures through their public functions: the embedded PNGs, the disc given for
 * pins, and the pins drawn in a colour. Sharing is tested by comparing pointers, drawing by
 * reading single pixels whose values follow from the distance formulas. The caches last for the
 * whole process, so no test may count on an icon being decoded for the first time.
 */
#include "tervane_ui/pictures/map_icons.hpp"

#include <gtest/gtest.h>

namespace tervane_ui::pictures {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

// No bounds check: x and y must lie inside the picture. In a pin 24 pixels wide, (17, 18) starts
// at byte (18 * 24 + 17) * 4 = 1796.
Rgba at(const Pixels& pixels, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = pixels.rgba->data() + (std::size_t{y} * pixels.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(MapIcons, EveryIconWithAPictureDecodesTo80By80) {
  // Ends where the pins begin, so an icon added before Waypoint is covered without a change here.
  for (std::uint8_t value = 0; value < static_cast<std::uint8_t>(MapIcon::Waypoint); ++value) {
    auto icon = static_cast<MapIcon>(value);
    auto png = map_icon_image(icon);
    ASSERT_NE(png, nullptr) << value;
    EXPECT_EQ(map_icon_image(icon), png) << "made once";
    auto pixels = map_icon_pixels(icon);
    EXPECT_EQ(pixels->name, tervane_plugin_api::map::key(icon));
    EXPECT_EQ(pixels->width, 80u) << pixels->name;
    EXPECT_EQ(pixels->height, 80u) << pixels->name;
    EXPECT_EQ(pixels->rgba->size(), 80u * 80u * 4u);
  }
  auto nether = map_icon_pixels(MapIcon::RuinedPortalNether);
  EXPECT_EQ(nether->name, "ruined-portal-nether");
  // Compares the bytes, since each icon has its own cache entry and so its own buffer.
  EXPECT_EQ(*nether->rgba, *map_icon_pixels(MapIcon::RuinedPortal)->rgba);
  EXPECT_EQ(*map_icon_pixels(MapIcon::NetherFossil)->rgba, *map_icon_pixels(MapIcon::Fossil)->rgba);
  EXPECT_NE(*map_icon_pixels(MapIcon::Village)->rgba, *map_icon_pixels(MapIcon::Igloo)->rgba);
}

TEST(MapIcons, PinsHaveNoPictureAndDecodeToTheOrangeDisc) {
  for (MapIcon pin : {MapIcon::Waypoint, MapIcon::Death, MapIcon::Marker, MapIcon::Player}) {
    EXPECT_EQ(map_icon_image(pin), nullptr);
  }
  auto disc = map_icon_pixels(MapIcon::Player);
  EXPECT_EQ(disc->name, "player");
  EXPECT_EQ(disc->width, 24u);
  EXPECT_EQ(disc->height, 24u);
  // The centre lies between pixels 11 and 12, so both are 0.71 from it and fully opaque.
  EXPECT_EQ(at(*disc, 11, 11), (Rgba{0xE8, 0x6A, 0x2E, 255}));
  EXPECT_EQ(at(*disc, 12, 12), (Rgba{0xE8, 0x6A, 0x2E, 255}));
  EXPECT_EQ(at(*disc, 0, 0)[3], 0);
  EXPECT_EQ(map_icon_pixels(MapIcon::Player), disc);
}

TEST(MapIcons, MarkersAreDrawnInTheirColourWithADarkOutlineOncePerColour) {
  auto red = map_icon_marker(MapIcon::Marker, {255, 0, 0});
  EXPECT_EQ(red->name, "marker-ff0000");
  EXPECT_EQ(at(*red, 11, 11), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(at(*red, 12, 12), (Rgba{255, 0, 0, 255}));
  // The distance is (5.5 + 6.5) / root2 - 7.5 = 0.99: past 0.5, where the fill ends, and short of
  // 1.5, where the outline starts to fade.
  EXPECT_EQ(at(*red, 17, 18), (Rgba{24, 24, 24, 255}));  // just outside the diamond's edge
  EXPECT_EQ(at(*red, 6, 5), (Rgba{24, 24, 24, 255}));
  for (auto [x, y] : {std::pair{0u, 0u}, {23u, 0u}, {0u, 23u}, {23u, 23u}}) EXPECT_EQ(at(*red, x, y)[3], 0);
  EXPECT_EQ(map_icon_marker(MapIcon::Marker, {255, 0, 0}), red);
  auto green = map_icon_marker(MapIcon::Marker, {0, 255, 0});
  EXPECT_NE(green, red);
  EXPECT_EQ(at(*green, 11, 11), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(map_icon_marker(MapIcon::Marker, {255, 16, 0})->name, "marker-ff1000");
  EXPECT_EQ(map_icon_marker(MapIcon::Village, {1, 2, 3}), map_icon_pixels(MapIcon::Village));
  // The ring of the player's pin is open in the middle; the waypoint's disc is not.
  EXPECT_EQ(at(*map_icon_marker(MapIcon::Player, {9, 9, 9}), 11, 11)[3], 0);
  EXPECT_EQ(at(*map_icon_marker(MapIcon::Waypoint, {9, 9, 9}), 11, 11), (Rgba{9, 9, 9, 255}));
  EXPECT_EQ(at(*map_icon_marker(MapIcon::Death, {9, 9, 9}), 11, 11), (Rgba{9, 9, 9, 255}));
}

}  // namespace
}  // namespace tervane_ui::pictures
