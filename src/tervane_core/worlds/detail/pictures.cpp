#include "tervane_core/worlds/detail/pictures.hpp"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>

#include "tervane_core/wallpaper/codecs.hpp"
#include "tervane_core/wallpaper/detail/png_reader.hpp"

namespace tervane_core::worlds::detail {

namespace {

constexpr std::string_view too_large = "the picture is too large";

bool fits(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits) {
  if (limits.max_width != 0 && width > limits.max_width) return false;
  if (limits.max_height != 0 && height > limits.max_height) return false;
  return limits.max_bytes == 0 || width * height * 4 <= limits.max_bytes;
}

// libpng reports failures by a jump back to `setjmp`; as in the wallpaper decoder, everything
// the run changes lives in the caller's frame, so nothing in this frame is left indeterminate.
struct PngRun {
  RgbaPicture picture;
  std::vector<png_bytep> rows;
  std::string failure;
};

[[gnu::noinline]] bool run_png(wallpaper::detail::PngReader& reader, const DecodeLimits& limits, PngRun& run) {
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (setjmp(png_jmpbuf(png))) {
    run.failure = reader.message();
    return false;
  }
  png_read_info(png, info);
  const auto width = png_get_image_width(png, info);
  const auto height = png_get_image_height(png, info);
  if (!fits(width, height, limits)) {
    run.failure = too_large;
    return false;
  }
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
    run.failure = "unexpected PNG sample layout";
    return false;
  }
  run.picture.width = width;
  run.picture.height = height;
  run.picture.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  run.rows.resize(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    run.rows[y] = run.picture.pixels.data() + static_cast<std::size_t>(y) * width * 4;
  }
  png_read_image(png, run.rows.data());
  return true;
}

struct PngWrite {
  std::vector<std::uint8_t> bytes;
  std::vector<png_const_bytep> rows;
  char message[256] = {};
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<PngWrite*>(png_get_io_ptr(png));
  out->bytes.insert(out->bytes.end(), data, data + length);
}

void flush_nothing(png_structp) {}

void write_failed(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngWrite*>(png_get_error_ptr(png));
  std::snprintf(out->message, sizeof out->message, "%s", message);
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

[[gnu::noinline]] bool run_write(png_structp png, png_infop info, const RgbaPicture& picture, PngWrite& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, append_bytes, flush_nothing);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(out.rows.data()), picture.height);
  png_write_end(png, info);
  return true;
}

// Weights of a triangle filter from `from` samples to `to`, widened by the reduction ratio when
// shrinking so every source sample contributes.
struct Tap {
  std::size_t first;
  std::vector<double> weights;
};

std::vector<Tap> taps(std::uint32_t from, std::uint32_t to) {
  const double scale = static_cast<double>(from) / to;
  const double radius = std::max(scale, 1.0);
  std::vector<Tap> out(to);
  for (std::uint32_t x = 0; x < to; ++x) {
    const double centre = (x + 0.5) * scale;
    const auto left = static_cast<std::int64_t>(std::floor(centre - radius));
    const auto right = static_cast<std::int64_t>(std::ceil(centre + radius));
    const std::int64_t first = std::max<std::int64_t>(left, 0);
    const std::int64_t last = std::min<std::int64_t>(right, from - 1);
    Tap tap{static_cast<std::size_t>(first), {}};
    double sum = 0;
    for (std::int64_t i = first; i <= last; ++i) {
      const double w = std::max(0.0, 1.0 - std::abs((i + 0.5 - centre) / radius));
      tap.weights.push_back(w);
      sum += w;
    }
    if (sum <= 0) {
      // Only when the window holds no sample closer than the radius: take the nearest one.
      const auto nearest = static_cast<std::size_t>(
          std::clamp<std::int64_t>(static_cast<std::int64_t>(centre), 0, static_cast<std::int64_t>(from) - 1));
      tap = Tap{nearest, {1.0}};
    } else {
      for (double& w : tap.weights) w /= sum;
    }
    out[x] = std::move(tap);
  }
  return out;
}

std::uint8_t to_byte(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

std::expected<RgbaPicture, std::string> decode_rgba(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  const auto format = wallpaper::recognise(bytes);
  if (!format) return std::unexpected(format.error());
  if (*format == wallpaper::PictureFormat::Png) {
    wallpaper::detail::PngReader reader(bytes);
    if (!reader.ready()) return std::unexpected(std::string("out of memory"));
    PngRun run;
    if (!run_png(reader, limits, run)) return std::unexpected(std::move(run.failure));
    return std::move(run.picture);
  }
  wallpaper::DecodeOptions options;
  if (limits.max_bytes != 0) {
    // The RGB decode and its RGBA copy exist together: 7 bytes a pixel.
    options.pixel_budget = std::max<std::uint64_t>(limits.max_bytes / 7, 1);
    options.jpeg_memory = limits.max_bytes;
  }
  auto rgb = wallpaper::decode_rgb(bytes, options);
  if (!rgb) return std::unexpected(rgb.error());
  if (!fits(rgb->width, rgb->height, limits)) return std::unexpected(std::string(too_large));
  RgbaPicture out{.width = rgb->width, .height = rgb->height, .pixels = {}};
  out.pixels.resize(static_cast<std::size_t>(rgb->width) * rgb->height * 4);
  for (std::size_t i = 0, j = 0; i < rgb->pixels.size(); i += 3, j += 4) {
    out.pixels[j] = rgb->pixels[i];
    out.pixels[j + 1] = rgb->pixels[i + 1];
    out.pixels[j + 2] = rgb->pixels[i + 2];
    out.pixels[j + 3] = 0xFF;
  }
  return out;
}

RgbaPicture resize_triangle(const RgbaPicture& source, std::uint32_t width, std::uint32_t height) {
  const auto across = taps(source.width, width);
  const auto down = taps(source.height, height);
  // Across first, into a buffer of the target width and the source height.
  std::vector<double> middle(static_cast<std::size_t>(width) * source.height * 4);
  for (std::uint32_t y = 0; y < source.height; ++y) {
    const std::uint8_t* row = source.pixels.data() + static_cast<std::size_t>(y) * source.width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      double* out = middle.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      const auto& tap = across[x];
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const std::uint8_t* in = row + (tap.first + k) * 4;
        for (int c = 0; c < 4; ++c) out[c] += tap.weights[k] * in[c];
      }
    }
  }
  RgbaPicture out{.width = width, .height = height, .pixels = {}};
  out.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto& tap = down[y];
    for (std::uint32_t x = 0; x < width; ++x) {
      double sums[4] = {};
      for (std::size_t k = 0; k < tap.weights.size(); ++k) {
        const double* in = middle.data() + ((tap.first + k) * width + x) * 4;
        for (int c = 0; c < 4; ++c) sums[c] += tap.weights[k] * in[c];
      }
      std::uint8_t* pixel = out.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      for (int c = 0; c < 4; ++c) pixel[c] = to_byte(sums[c]);
    }
  }
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaPicture& picture) {
  PngWrite out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, write_failed, ignore_warning);
  if (png == nullptr) return std::unexpected(std::string("out of memory"));
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return std::unexpected(std::string("out of memory"));
  }
  out.rows.resize(picture.height);
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    out.rows[y] = picture.pixels.data() + static_cast<std::size_t>(y) * picture.width * 4;
  }
  const bool written = run_write(png, info, picture, out);
  png_destroy_write_struct(&png, &info);
  if (!written) return std::unexpected(std::string(out.message));
  return std::move(out.bytes);
}

}  // namespace tervane_core::worlds::detail
