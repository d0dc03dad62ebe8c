/*
 * Copies a rendered frame into an image of its own, after checking that its sides and byte count
 * describe a whole picture.
 */
#include "tervane_ui/skin_view/frame_picture.hpp"

#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tervane_ui::skin_view {

std::optional<QImage> frame_picture(const tervane_skin_render::player::Frame& frame) {
  static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "frame bytes are taken as little-endian ARGB32");
  if (frame.width == 0 || frame.height == 0) return std::nullopt;
  // QImage sides are ints.
  constexpr auto side_limit = static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4);
  if (frame.width > side_limit || frame.height > side_limit) return std::nullopt;
  const std::uint64_t row = std::uint64_t{frame.width} * 4;
  const std::uint64_t wanted = row * frame.height;
  // Dividing back shows whether the product wrapped around 64 bits; row is not 0, as a zero width
  // has already returned.
  if (wanted / row != frame.height || wanted > frame.pixels.size()) return std::nullopt;
  QImage picture(static_cast<int>(frame.width), static_cast<int>(frame.height), QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull()) return std::nullopt;
  for (std::uint32_t y = 0; y < frame.height; ++y) {
    // The row offset is computed in 64 bits because row is.
    std::memcpy(picture.scanLine(static_cast<int>(y)), frame.pixels.data() + y * row, row);
  }
  return picture;
}

}  // namespace tervane_ui::skin_view
