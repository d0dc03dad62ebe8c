// The first frame of a GIF through giflib, drawn on its logical screen: pixels the frame does
// not cover and transparent ones stay black.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tervane_image/decode.hpp"
#include "tervane_image/picture.hpp"

namespace tervane_image {

[[nodiscard]] std::expected<RgbPicture, PictureError> decode_gif(std::span<const std::uint8_t> bytes,
                                                                 const DecodeOptions& options = {});

}  // namespace tervane_image
