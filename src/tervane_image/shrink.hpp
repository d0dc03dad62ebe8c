// Shrinking PNG pictures while they decode, so that large screenshots and previews never
// exist at full size in memory.
//
// `png_within` decodes a PNG row by row into `Shrink`, an exact integer area-averaging reducer
// that weighs colour by alpha (transparent pixels do not darken their neighbours). It gives
// no picture for what it does not handle (a picture already within the limit, interlaced
// pictures, pictures with EXIF data), and the caller decodes those another way.
//
//   auto small = png_within(bytes, 256);      // std::expected<std::optional<RgbaPicture>, PictureError>
//   if (small && !*small) small_by_other_means();
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tervane_image/picture.hpp"

namespace tervane_image {

// The size scaled by one factor so that the longer side is at most `limit` (rounded, each side
// at least 1); unchanged when it already fits.
std::pair<std::uint32_t, std::uint32_t> fit_within(std::uint32_t width, std::uint32_t height, std::uint32_t limit);

// One reduction from a source size to a target size no larger in either direction. Feed every
// source row in order, then `finish`.
class Shrink {
 public:
  Shrink(std::uint32_t source_width, std::uint32_t source_height, std::uint32_t target_width,
         std::uint32_t target_height);

  // One source row of `channels` (1 grey, 2 grey+alpha, 3 RGB, 4 RGBA) bytes a pixel.
  void row(std::span<const std::uint8_t> pixels, unsigned channels);
  // Writes the target row being filled.
  void emit();
  // Emits the remaining rows (rows no source row reached stay transparent black).
  RgbaPicture finish() &&;

 private:
  struct Column {
    std::uint64_t index;
    std::uint64_t w0;
    std::uint64_t w1;
  };
  using Sums = std::array<std::uint64_t, 4>;

  std::vector<Column> columns_;
  std::vector<Sums> row_;
  std::vector<Sums> current_;
  std::vector<Sums> next_;
  RgbaPicture output_;
  std::uint64_t sw_, sh_, tw_, th_;
  std::uint64_t emitted_ = 0;
  std::uint64_t consumed_ = 0;
};

// The PNG reduced so its longer side is at most `limit`; none when the caller must decode it
// another way.
[[nodiscard]] std::expected<std::optional<RgbaPicture>, PictureError> png_within(std::span<const std::uint8_t> bytes,
                                                                                 std::uint32_t limit);
[[nodiscard]] std::expected<std::optional<RgbaPicture>, PictureError> png_within(const std::filesystem::path& file,
                                                                                 std::uint32_t limit);

}  // namespace tervane_image
