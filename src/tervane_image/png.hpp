// PNG through libpng's own reader and writer, hardened against its `setjmp` failures: a
// damaged or truncated file fails with libpng's text and leaks nothing.
//
//   auto rgba = decode_png_rgba(bytes, {.max_bytes = 64 << 20});   // RgbaPicture, PictureError
//   auto file = encode_png(picture);                              // 8-bit RGBA, no ancillary chunks
//   auto fast = encode_png(w, h, rgba, {.level = 1});             // quick deflate, adaptive filters
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "tervane_image/decode.hpp"
#include "tervane_image/picture.hpp"

namespace tervane_image {

// The limits of `options` are checked on the header (fit_width, fit_height and jpeg_memory do
// not apply).
[[nodiscard]] std::expected<RgbPicture, PictureError> decode_png_rgb(std::span<const std::uint8_t> bytes,
                                                                     const DecodeOptions& options = {});
[[nodiscard]] std::expected<RgbaPicture, PictureError> decode_png_rgba(std::span<const std::uint8_t> bytes,
                                                                       const DecodeOptions& options = {});

// How hard the encoder works. `level` is zlib's (0 none, 1 fastest, 9 smallest); unset keeps
// libpng's default level and filter choice, set also lets libpng pick a filter per row.
struct PngEncoding {
  std::optional<int> level;
};

// An 8-bit RGBA PNG of `rgba` (width x height x 4 bytes, rows top to bottom) without ancillary
// chunks; pixels of the wrong number are refused.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, PictureError> encode_png(std::uint32_t width,
                                                                                std::uint32_t height,
                                                                                std::span<const std::uint8_t> rgba,
                                                                                PngEncoding encoding = {});
[[nodiscard]] std::expected<std::vector<std::uint8_t>, PictureError> encode_png(const RgbaPicture& picture,
                                                                                PngEncoding encoding = {});

}  // namespace tervane_image
