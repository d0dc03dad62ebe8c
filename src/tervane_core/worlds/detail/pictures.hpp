// Pictures for server icons and screenshot thumbnails: decoding to RGBA under limits, a
// triangle-filter resize, and PNG encoding. The wallpaper codecs decode to RGB; icons and
// thumbnails keep their transparency, so PNG is decoded here with alpha and the other formats
// through the wallpaper decoder with an opaque alpha added.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tervane_core/wallpaper/picture.hpp"

namespace tervane_core::worlds::detail {

using wallpaper::RgbaPicture;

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

// The picture scaled to `width` x `height` with a linear (triangle) filter.
RgbaPicture resize_triangle(const RgbaPicture& source, std::uint32_t width, std::uint32_t height);

// An 8-bit RGBA PNG of the picture.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaPicture& picture);

}  // namespace tervane_core::worlds::detail
