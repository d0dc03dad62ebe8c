// Picture codecs for wallpapers: PNG, JPEG, WebP and GIF pictures decoded to 8-bit RGB (alpha
// dropped, not composited), and baseline JPEG encoding.
//
// The decoder reads the picture's size first and refuses one whose pixels exceed the budget
// before decoding anything, so a small hostile file cannot claim gigabytes of memory.
//
//   auto picture = decode_rgb(bytes, default_pixel_budget);   // std::expected<RgbPicture, std::string>
//   auto jpeg = encode_jpeg(*picture, 92);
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

// The format named by the leading bytes, or the reason none is recognised.
[[nodiscard]] std::expected<PictureFormat, std::string> recognise(std::span<const std::uint8_t> bytes);

// The first picture (first frame of an animation) of `bytes`; the error is the decoder's text.
[[nodiscard]] std::expected<RgbPicture, std::string> decode_rgb(std::span<const std::uint8_t> bytes,
                                                  std::uint64_t pixel_budget = default_pixel_budget);

// A baseline (sequential) JFIF JPEG of `picture` at `quality` (1 to 100).
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> encode_jpeg(const RgbPicture& picture, int quality);

}  // namespace tervane_core::wallpaper
