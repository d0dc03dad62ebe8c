/*
 * Works out how an animated texture's vertical strip divides into frames, cuts out the first one,
 * and prepares textures for PNG output and atlas packing. make sets the frame count that
 * first_frame relies on. Pixels are four bytes each with alpha last, in rows from the top.
 */
#include "meshwright/resource_pack/texture.hpp"

#include <algorithm>
#include <span>

#include "tervane_image/png.hpp"

namespace meshwright::resource_pack {

TextureData TextureData::make(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels,
                              std::optional<AnimationMeta> animation) {
  TextureData texture{.width = width, .height = height, .pixels = std::move(pixels), .animation = std::move(animation)};
  if (texture.animation) {
    std::uint32_t frame_width = texture.animation->width.value_or(width);
    // Frames default to square: a 16x64 texture with no sizes given has 64 / 16 = 4 frames.
    std::uint32_t frame_height = texture.animation->height.value_or(frame_width);
    if (frame_width != 0 && frame_height >= 1 && frame_height <= height) {
      // Rows left over are dropped, so a height of 40 with 16-row frames counts 2.
      texture.frame_count = height / frame_height;
      texture.is_animated = texture.frame_count > 1;
    }
  }
  return texture;
}

std::uint32_t TextureData::frame_height() const {
  if (!animation) return is_animated && frame_count > 0 ? height / frame_count : height;
  return animation->height.value_or(animation->width.value_or(width));
}

TextureData TextureData::first_frame() const {
  if (!is_animated || frame_count <= 1) return *this;
  std::uint64_t rows = frame_height();
  std::uint64_t start = 0;
  // The list may start below the top. For a 16x64 strip with first index 2, start is row 32, begin
  // is byte 2048 and length is 1024.
  if (animation && animation->frames && !animation->frames->empty()) start = rows * animation->frames->front().index;
  std::uint64_t row_bytes = std::uint64_t{width} * 4;
  std::uint64_t begin = start * row_bytes;
  std::uint64_t length = rows * row_bytes;
  // A first listed frame outside the strip falls back to the top frame.
  if (begin + length > pixels.size()) {
    begin = 0;
    length = std::min<std::uint64_t>(length, pixels.size());
  }
  // The copy carries no animation, so it counts as a still image.
  TextureData frame{.width = width, .height = static_cast<std::uint32_t>(rows)};
  frame.pixels.assign(pixels.begin() + static_cast<std::ptrdiff_t>(begin),
                      pixels.begin() + static_cast<std::ptrdiff_t>(begin + length));
  return frame;
}

bool TextureData::has_transparency() const {
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] != 255) return true;
  return false;
}

std::expected<std::vector<std::uint8_t>, std::string> TextureData::to_png() const {
  std::size_t bytes = std::size_t{width} * height * 4;
  // Without this check the span would reach past the buffer; surplus bytes are merely ignored.
  if (pixels.size() < bytes) return std::unexpected("the texture holds fewer pixels than its size needs");
  auto png = tervane_image::encode_png(width, height, std::span<const std::uint8_t>(pixels.data(), bytes));
  if (!png) return std::unexpected(png.error().message());
  return std::move(*png);
}

void sort_for_atlas(std::vector<std::pair<std::string, TextureData>>& textures) {
  // Tallest first, with equal heights ordered by name, so differently named textures get the same
  // order however they arrive.
  std::stable_sort(textures.begin(), textures.end(), [](const auto& a, const auto& b) {
    if (a.second.height != b.second.height) return a.second.height > b.second.height;
    return a.first < b.first;
  });
}

}  // namespace meshwright::resource_pack
