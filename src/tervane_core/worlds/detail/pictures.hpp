// Pictures for server icons and screenshot thumbnails: the picture library's RGBA decoding
// under this module's limits and sentences, its triangle-filter resize and PNG encoding.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tervane_image/picture.hpp"
#include "tervane_image/resize.hpp"

namespace tervane_core::worlds::detail {

using tervane_image::resize_triangle;
using tervane_image::RgbaPicture;

struct DecodeLimits {
  // 0: no limit.
  std::uint32_t max_width = 0;
  std::uint32_t max_height = 0;
  // Bytes the decoded picture may take; checked on the declared size before decoding.
  std::uint64_t max_bytes = 0;
};

// The first picture of `bytes` (format from the leading bytes) as RGBA; the decoder's text on
// failure, "the picture is too large" past a limit.
std::expected<RgbaPicture, std::string> decode_rgba(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);

// An 8-bit RGBA PNG of the picture; the encoder's text on failure.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaPicture& picture);

}  // namespace tervane_core::worlds::detail
