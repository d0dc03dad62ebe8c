#include "tervane_block_assets/detail/png.hpp"

#include <png.h>

#include <cstring>

namespace tervane_block_assets::detail {

namespace {
constexpr std::uint64_t max_pixel_bytes = 512ull * 1024 * 1024;
}

std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
    return std::unexpected(std::string(png.message));
  png.format = PNG_FORMAT_RGBA;
  std::uint64_t size = std::uint64_t{png.width} * png.height * 4;
  if (size > max_pixel_bytes) {
    png_image_free(&png);
    return std::unexpected(std::string("the image is larger than the decoder's limit"));
  }
  Image image;
  image.width = png.width;
  image.height = png.height;
  image.pixels.resize(size);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    std::string message = png.message;
    png_image_free(&png);
    return std::unexpected(message);
  }
  return image;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
    return std::unexpected(std::string(png.message));
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr))
    return std::unexpected(std::string(png.message));
  out.resize(size);
  return out;
}

}  // namespace tervane_block_assets::detail
