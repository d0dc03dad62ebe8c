// Pictures from outside bytes: the format is recognised from the leading bytes (PNG, JPEG, WebP,
// GIF) and the first picture (first frame of an animation) decoded to 8-bit RGB or RGBA.
//
// Every limit is checked on the size the file declares, before any pixel is decoded, so a small
// hostile file cannot claim gigabytes of memory. Damaged or truncated data is refused, never
// filled in.
//
//   auto picture = decode_rgb(bytes, {.fit_width = 2560, .fit_height = 1600});  // RgbPicture, PictureError
//   auto icon = decode_rgba(bytes, {.max_width = 64, .max_height = 64});
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "tervane_image/picture.hpp"

namespace tervane_image {

// 100 megapixels: a 10000 x 10000 picture, about 300 MB decoded.
inline constexpr std::uint64_t default_pixel_budget = 100'000'000;
// What libjpeg may claim for one picture: a progressive JPEG keeps all its coefficients in
// memory (two bytes a sample) whatever scale it is decoded at.
inline constexpr std::uint64_t default_jpeg_memory = 256ull << 20;

struct DecodeOptions {
  std::uint64_t pixel_budget = default_pixel_budget;
  // The box the caller will shrink the picture into (0 x 0: none). A JPEG is then decoded at
  // the smallest DCT scale (1/8 steps) that still covers the size fitted into the box, so a
  // large photo never exists in memory at full size.
  std::uint32_t fit_width = 0;
  std::uint32_t fit_height = 0;
  std::uint64_t jpeg_memory = default_jpeg_memory;
  // Encoded bytes accepted (0: no limit).
  std::uint64_t max_input_bytes = 0;
  // Declared sides accepted (0: no limit).
  std::uint32_t max_width = 0;
  std::uint32_t max_height = 0;
  // Bytes the decoding may hold for the pixels, the decoder's RGB buffer and its RGBA copy
  // together where the format decodes to RGB (0: no limit).
  std::uint64_t max_bytes = 0;
};

// The format named by the leading bytes.
[[nodiscard]] std::expected<PictureFormat, PictureError> recognise(std::span<const std::uint8_t> bytes);

// Alpha is dropped, not composited.
[[nodiscard]] std::expected<RgbPicture, PictureError> decode_rgb(std::span<const std::uint8_t> bytes,
                                                                 const DecodeOptions& options = {});
// PNG keeps its transparency; the other formats come back opaque.
[[nodiscard]] std::expected<RgbaPicture, PictureError> decode_rgba(std::span<const std::uint8_t> bytes,
                                                                   const DecodeOptions& options = {});

// Whether `bytes` are few enough to be read at all.
[[nodiscard]] std::expected<void, PictureError> admit_input(std::span<const std::uint8_t> bytes,
                                                            const DecodeOptions& options);
// Whether a picture of the declared size may be decoded, holding `bytes_per_pixel` bytes a pixel
// while it decodes; the decoders call it before they decode any pixel.
[[nodiscard]] std::expected<void, PictureError> admit(std::uint64_t width, std::uint64_t height,
                                                      std::uint64_t bytes_per_pixel, const DecodeOptions& options);

}  // namespace tervane_image
