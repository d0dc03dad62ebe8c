// A rendered player frame as a Qt picture. The renderer's pixels are blue, green, red, alpha
// bytes with alpha 0 or 255 and uncovered pixels all zero, which is exactly
// `QImage::Format_ARGB32_Premultiplied` on a little-endian machine: the bytes are copied as
// they are.
#pragma once

#include <QImage>
#include <optional>

#include "tervane_skin_render/player.hpp"

namespace tervane_ui::skin_view {

// None when a side is 0, width × height × 4 overflows, or the frame holds fewer bytes.
std::optional<QImage> frame_picture(const tervane_skin_render::player::Frame& frame);

}  // namespace tervane_ui::skin_view
