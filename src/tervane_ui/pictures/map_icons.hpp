// The world map's icon pictures: the embedded PNG of an icon for picture views, the icon decoded
// to RGBA for the map's sprite renderer, and the four pins (waypoint, death, marker, player)
// drawn in a colour the map object chooses.
//
//   auto png = map_icon_image(MapIcon::Village);                // none for the pins
//   auto sprite = map_icon_marker(MapIcon::Marker, {255, 16, 0});  // name "marker-ff1000"
//
// Each icon is decoded, and each pin and colour drawn, once per process; later calls share it.
// Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tervane_plugin_api/map_icon.hpp"

namespace tervane_ui::pictures {

using tervane_plugin_api::map::MapIcon;

// An icon's PNG file, for the picture decoder to decode when drawn.
struct EncodedPicture {
  std::vector<std::uint8_t> png;
};

// An icon decoded: rows from the top, 4 bytes a pixel (red, green, blue, alpha, not premultiplied).
struct Pixels {
  std::string name;  // the icon's key; a coloured pin's has "-rrggbb" after it
  std::shared_ptr<const std::vector<std::uint8_t>> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

using Rgb = std::array<std::uint8_t, 3>;

// None for the four pins, which have no picture.
[[nodiscard]] std::shared_ptr<const EncodedPicture> map_icon_image(MapIcon icon);
// The icon's 80 x 80 picture; a pin, or a picture that does not decode, gives a 24 x 24 orange disc.
[[nodiscard]] std::shared_ptr<const Pixels> map_icon_pixels(MapIcon icon);
// A pin drawn in `colour` with a dark outline; any other icon answers `map_icon_pixels`.
[[nodiscard]] std::shared_ptr<const Pixels> map_icon_marker(MapIcon icon, Rgb colour);

}  // namespace tervane_ui::pictures
