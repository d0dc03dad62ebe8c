// JPEG through libjpeg, hardened against its `setjmp` failures: a truncated file is refused
// (libjpeg alone would fill it in with grey rows), and libjpeg's memory is capped by
// `DecodeOptions::jpeg_memory`. With a box to fit, the picture is decoded at the smallest DCT
// scale (n/8) that still covers the fitted size. CMYK and YCCK pictures come out as RGB.
//
//   auto photo = decode_jpeg(bytes, {.fit_width = 2560, .fit_height = 1600});
//   auto file = encode_jpeg(photo, 92);
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tervane_image/decode.hpp"
#include "tervane_image/picture.hpp"

namespace tervane_image {

[[nodiscard]] std::expected<RgbPicture, PictureError> decode_jpeg(std::span<const std::uint8_t> bytes,
                                                                  const DecodeOptions& options = {});
// The same, opaque RGBA.
[[nodiscard]] std::expected<RgbaPicture, PictureError> decode_jpeg_rgba(std::span<const std::uint8_t> bytes,
                                                                        const DecodeOptions& options = {});

// A baseline (sequential) JFIF JPEG of `picture` at `quality` (1 to 100).
[[nodiscard]] std::expected<std::vector<std::uint8_t>, PictureError> encode_jpeg(const RgbPicture& picture,
                                                                                 int quality);

}  // namespace tervane_image
