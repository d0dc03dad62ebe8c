// Pixels the program made itself (a skin face, a world's or a server's icon, a plug-in view's
// picture) as a drawable one-frame picture.
//
//   auto picture = pixels_image(64, 64, rgba);   // none for a zero side or a short buffer
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tervane_ui/pictures/decode.hpp"

namespace tervane_ui::pictures {

// RGBA rows from the top, 4 bytes a pixel, not premultiplied; a longer buffer is accepted.
[[nodiscard]] std::optional<Picture> pixels_image(std::uint32_t width, std::uint32_t height,
                                                  std::span<const std::uint8_t> rgba);

}  // namespace tervane_ui::pictures
