// Still WebP pictures through libwebp (animated ones are refused); alpha is dropped.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tervane_image/decode.hpp"
#include "tervane_image/picture.hpp"

namespace tervane_image {

[[nodiscard]] std::expected<RgbPicture, PictureError> decode_webp(std::span<const std::uint8_t> bytes,
                                                                  const DecodeOptions& options = {});

}  // namespace tervane_image
