// The orientation a picture's EXIF metadata declares (JPEG APP1 segments, the WebP "EXIF"
// chunk, or a bare TIFF block), and turning a picture by it so it shows upright.
//
//   auto turn = declared_orientation(bytes);            // 1 (upright) when nothing says otherwise
//   RgbaPicture upright = orient(std::move(decoded), turn);
//
// Reads only within the given bytes; damaged metadata reads as upright.
#pragma once

#include <cstdint>
#include <span>

#include "tervane_image/picture.hpp"

namespace tervane_image {

// The EXIF orientation value, 1 to 8; 1 when absent or out of range.
[[nodiscard]] std::uint16_t tiff_orientation(std::span<const std::uint8_t> tiff);
// The same found in a JPEG or WebP file; 1 for other formats.
[[nodiscard]] std::uint16_t declared_orientation(std::span<const std::uint8_t> file);

// The picture as it should be shown for that orientation (5 to 8 exchange width and height).
[[nodiscard]] RgbaPicture orient(RgbaPicture picture, std::uint16_t orientation);

}  // namespace tervane_image
