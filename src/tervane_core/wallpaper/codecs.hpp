// Picture codecs for wallpapers: PNG, JPEG, WebP and GIF pictures decoded to 8-bit RGB (alpha
// dropped, not composited), and baseline JPEG encoding.
//
// The decoder reads the picture's size first and refuses one whose pixels exceed the budget
// before decoding anything, so a small hostile file cannot claim gigabytes of memory.
//
//   auto picture = decode_rgb(bytes, {.fit_width = 2560, .fit_height = 1600});  // std::expected<RgbPicture,
//   std::string> auto jpeg = encode_jpeg(*picture, 92);
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tervane_core::wallpaper {

// Three bytes a pixel, row by row, no padding.
struct RgbPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

enum class PictureFormat : std::uint8_t { Png, Jpeg, WebP, Gif };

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
};

// The format named by the leading bytes, or the reason none is recognised.
[[nodiscard]] std::expected<PictureFormat, std::string> recognise(std::span<const std::uint8_t> bytes);

// The first picture (first frame of an animation) of `bytes`; the error is the decoder's text.
// Damaged or truncated data is refused, never filled in.
[[nodiscard]] std::expected<RgbPicture, std::string> decode_rgb(std::span<const std::uint8_t> bytes,
                                                                const DecodeOptions& options = {});

// A baseline (sequential) JFIF JPEG of `picture` at `quality` (1 to 100).
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(const RgbPicture& picture, int quality);

}  // namespace tervane_core::wallpaper
