/*
 * Carries pictures between PNG bytes and Image by way of the picture library, and flattens that
 * library's errors to plain strings. Pixel buffers are moved out of the library's results, not
 * copied.
 */
#include "tervane_block_assets/detail/png.hpp"

#include <limits>

#include "tervane_image/png.hpp"

namespace tervane_block_assets::detail {

namespace {
constexpr std::uint64_t max_pixel_bytes = 512ull * 1024 * 1024;
}

std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes) {
  // The pixel budget is set to its largest value so that max_bytes is the limit that decides. At
  // four bytes per RGBA pixel it admits 134,217,728 pixels, for example 16384 x 8192.
  auto picture = tervane_image::decode_png_rgba(
      bytes, {.pixel_budget = std::numeric_limits<std::uint64_t>::max(), .max_bytes = max_pixel_bytes});
  if (!picture) {
    // Only the size refusal gets wording of its own; other errors keep the library's message.
    if (picture.error().kind() == tervane_image::PictureError::Kind::TooLarge) {
      return std::unexpected(std::string("the image is larger than the decoder's limit"));
    }
    return std::unexpected(picture.error().message());
  }
  Image image;
  image.width = picture->width;
  image.height = picture->height;
  image.pixels = std::move(picture->pixels);
  return image;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image) {
  auto png = tervane_image::encode_png(image.width, image.height, image.pixels);
  if (!png) return std::unexpected(png.error().message());
  return std::move(*png);
}

}  // namespace tervane_block_assets::detail
