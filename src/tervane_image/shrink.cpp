/*
 * Reduces a PNG while libpng decodes it: each decoded row is spread over the target columns, then
 * over one or two target rows, and a target row is written once the source has moved past it. All
 * weights are integers, so division happens only when a row is written. Both `png_within`
 * overloads build a reader and share `shrink_png`, which owns the working state, while
 * `run_shrink` makes the libpng calls that may jump back on error. An empty optional means the
 * picture was declined, which is different from an error.
 */
#include "tervane_image/shrink.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tervane_image/detail/png_reader.hpp"

namespace tervane_image {

// Both sides share one factor, and the floor of 1 keeps a thin picture from vanishing: 3 x 1000
// with limit 10 scales to 0.03 x 10 and becomes 1 x 10.
std::pair<std::uint32_t, std::uint32_t> fit_within(std::uint32_t width, std::uint32_t height, std::uint32_t limit) {
  auto longer = std::max(width, height);
  if (longer <= limit) return {width, height};
  double scale = static_cast<double>(limit) / longer;
  auto side = [&](std::uint32_t v) {
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::round(v * scale)));
  };
  return {side(width), side(height)};
}

Shrink::Shrink(std::uint32_t source_width, std::uint32_t source_height, std::uint32_t target_width,
               std::uint32_t target_height)
    : sw_(source_width), sh_(source_height), tw_(target_width), th_(target_height) {
  columns_.reserve(sw_);
  // On a common scale of `sw_ * tw_` units, a source pixel is `tw_` wide and a target pixel `sw_`
  // wide, so a source pixel touches at most two targets as long as the target is no wider. For 3
  // to 2, pixel 1 covers units 2 to 4 and the boundary lies at 3, giving w0 = 1 and w1 = 1. The
  // last pixel ends exactly on a boundary, so its w1 is 0 and `index + 1` stays in range.
  for (std::uint64_t x = 0; x < sw_; ++x) {
    std::uint64_t index = x * tw_ / sw_;
    std::uint64_t boundary = sw_ * (index + 1);
    std::uint64_t end = tw_ * (x + 1);
    std::uint64_t w0 = boundary < end ? boundary - x * tw_ : tw_;
    std::uint64_t w1 = boundary <= end ? end - boundary : 0;
    columns_.push_back({index, w0, w1});
  }
  row_.assign(tw_, Sums{});
  current_.assign(tw_, Sums{});
  next_.assign(tw_, Sums{});
  output_.width = target_width;
  output_.height = target_height;
  output_.pixels.assign(tw_ * th_ * 4, 0);
}

void Shrink::row(std::span<const std::uint8_t> pixels, unsigned channels) {
  // Surplus rows and unsupported channel counts are dropped without being counted as consumed.
  if (consumed_ >= sh_ || channels < 1 || channels > 4) return;
  std::fill(row_.begin(), row_.end(), Sums{});
  // A row that is too short leaves its missing pixels at zero weight, which counts as transparent.
  auto count = std::min<std::uint64_t>(pixels.size() / channels, sw_);
  for (std::uint64_t x = 0; x < count; ++x) {
    const auto* p = pixels.data() + x * channels;
    std::uint64_t r, g, b, a;
    switch (channels) {
      case 1:
        r = g = b = p[0];
        a = 255;
        break;
      case 2:
        r = g = b = p[0];
        a = p[1];
        break;
      case 3:
        r = p[0];
        g = p[1];
        b = p[2];
        a = 255;
        break;
      default:
        r = p[0];
        g = p[1];
        b = p[2];
        a = p[3];
        break;
    }
    // Colour is multiplied by alpha before summing, and `emit` divides by the alpha sum again.
    const Sums weighted{a * r, a * g, a * b, a};
    const auto& column = columns_[x];
    for (int c = 0; c < 4; ++c) row_[column.index][c] += column.w0 * weighted[c];
    if (column.w1 != 0) {
      for (int c = 0; c < 4; ++c) row_[column.index + 1][c] += column.w1 * weighted[c];
    }
  }
  // The same split as for columns, applied to rows: a source row is `th_` units high and a target
  // row `sh_`. The weights reaching one target pixel therefore add up to `sw_ * sh_`.
  std::uint64_t y = consumed_;
  std::uint64_t lo = y * th_;
  std::uint64_t hi = (y + 1) * th_;
  std::uint64_t target = lo / sh_;
  std::uint64_t boundary = sh_ * (target + 1);
  std::uint64_t weight = hi > boundary ? boundary - lo : th_;
  std::uint64_t spill = hi > boundary ? hi - boundary : 0;
  // This must come before the sums are added: the row now starts in a later target row, so
  // `current_` is complete, and `emit` brings forward what earlier rows spilled into `next_`.
  if (emitted_ < target) emit();
  for (std::uint64_t i = 0; i < tw_; ++i) {
    for (int c = 0; c < 4; ++c) {
      current_[i][c] += weight * row_[i][c];
      if (spill != 0) next_[i][c] += spill * row_[i][c];
    }
  }
  ++consumed_;
}

void Shrink::emit() {
  if (emitted_ < th_) {
    auto* out = output_.pixels.data() + emitted_ * tw_ * 4;
    // The total weight of a target pixel. Alpha is divided by it, colour by the alpha sum, both
    // rounding halves up. One transparent and one opaque red pixel reduced to one give an alpha
    // sum of 255 and g = 2, so alpha is (1 + 255) / 2 = 128 while red stays 255.
    const std::uint64_t g = sw_ * sh_;
    for (std::uint64_t i = 0; i < tw_; ++i) {
      const auto& s = current_[i];
      for (int c = 0; c < 3; ++c) {
        out[i * 4 + c] =
            s[3] != 0 ? static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (s[3] / 2 + s[c]) / s[3])) : 0;
      }
      out[i * 4 + 3] = static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (g / 2 + s[3]) / g));
    }
  }
  // The spilled sums become the row being filled, and the old buffer is cleared for the next
  // spill.
  current_.swap(next_);
  std::fill(next_.begin(), next_.end(), Sums{});
  ++emitted_;
}

// The last target row is still in `current_` here, since `row` emits only on entering a later one.
// The pixels are moved out, so the object is spent afterwards.
RgbaPicture Shrink::finish() && {
  while (emitted_ < th_) emit();
  return std::move(output_);
}

namespace {

// The decoder's own default ceiling for a single chunk's memory.
constexpr png_alloc_size_t png_memory_limit = 64ull * 1024 * 1024;

// What a run changes lives in the caller's frame: after libpng jumps back, objects of the
// frame that called `setjmp` and changed since are indeterminate (a vector among them leaks).
struct ShrinkRun {
  std::optional<Shrink> shrink;
  std::vector<std::uint8_t> line;
  std::optional<RgbaPicture> result;
};

[[gnu::noinline]] bool run_shrink(detail::PngReader& reader, std::uint32_t limit, ShrinkRun& run) {
  png_structp png = reader.png();
  png_infop info = reader.info();
  // Has to be armed before the first libpng call that can fail. The locals below are plain values,
  // and none is read after a jump.
  if (setjmp(png_jmpbuf(png))) return false;

  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  // Makes the info describe the expanded 8-bit rows, so the channel count and row size read below
  // match what `png_read_row` delivers.
  png_read_update_info(png, info);
  const auto width = png_get_image_width(png, info);
  const auto height = png_get_image_height(png, info);
  const auto [target_width, target_height] = fit_within(width, height, limit);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  const bool exif = png_get_valid(png, info, PNG_INFO_eXIf) != 0;
  const int colour = png_get_color_type(png, info);
  // Interlaced pictures arrive in passes rather than as finished rows from top to bottom, which
  // `Shrink` needs.
  if ((target_width == width && target_height == height) || interlaced || exif || png_get_bit_depth(png, info) != 8 ||
      colour == PNG_COLOR_TYPE_PALETTE) {
    return true;
  }
  const unsigned channels = png_get_channels(png, info);
  run.shrink.emplace(width, height, target_width, target_height);
  run.line.resize(png_get_rowbytes(png, info));
  for (std::uint32_t y = 0; y < height; ++y) {
    png_read_row(png, run.line.data(), nullptr);
    run.shrink->row(run.line, channels);
  }
  run.result.emplace(std::move(*run.shrink).finish());
  return true;
}

std::expected<std::optional<RgbaPicture>, PictureError> shrink_png(detail::PngReader& reader, std::uint32_t limit) {
  if (!reader.ready()) return std::unexpected(PictureError("out of memory"));
  png_set_chunk_malloc_max(reader.png(), png_memory_limit);
  ShrinkRun run;
  if (!run_shrink(reader, limit, run)) return std::unexpected(PictureError(reader.message()));
  return std::move(run.result);
}

}  // namespace

std::expected<std::optional<RgbaPicture>, PictureError> png_within(std::span<const std::uint8_t> bytes,
                                                                   std::uint32_t limit) {
  detail::PngReader reader(bytes);
  return shrink_png(reader, limit);
}

std::expected<std::optional<RgbaPicture>, PictureError> png_within(const std::filesystem::path& file,
                                                                   std::uint32_t limit) {
  // Declared before the reader so that the file is closed only after the reader is destroyed.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle(std::fopen(file.c_str(), "rb"), std::fclose);
  if (!handle) return std::unexpected(PictureError(std::strerror(errno)));
  detail::PngReader reader(handle.get());
  return shrink_png(reader, limit);
}

}  // namespace tervane_image
