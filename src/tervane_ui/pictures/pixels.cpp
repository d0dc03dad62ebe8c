/*
 * Turns a raw RGBA buffer into a one-frame picture, refusing bad sizes before anything is
 * allocated.
 */
#include "tervane_ui/pictures/pixels.hpp"

#include <limits>

namespace tervane_ui::pictures {

std::optional<Picture> pixels_image(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
  if (width == 0 || height == 0 || rgba.empty()) return std::nullopt;
  // Past QImage's sides, or more bytes than given: nothing to draw.
  constexpr std::uint32_t most = std::numeric_limits<int>::max() / 4;
  if (width > most || height > most) return std::nullopt;
  // Both sides are at most 536,870,911 here, so the 64-bit product stays below 2^60 and cannot
  // wrap into a small number.
  if (std::uint64_t{width} * height * 4 > rgba.size()) return std::nullopt;
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
  if (image.isNull()) return std::nullopt;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* from = rgba.data() + std::size_t{y} * width * 4;
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    // qRgba packs the four bytes into one 32-bit value without multiplying alpha in, as
    // Format_ARGB32 expects.
    for (std::uint32_t x = 0; x < width; ++x, from += 4) to[x] = qRgba(from[0], from[1], from[2], from[3]);
  }
  Picture picture;
  picture.frames.push_back({std::move(image), {}});
  return picture;
}

}  // namespace tervane_ui::pictures
