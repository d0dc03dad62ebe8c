/*
 * Decodes PNG bytes into RGB or RGBA pictures and encodes RGBA pixels as PNG through libpng.
 * Decoding checks the input, then the header's size, and only then allocates pixels and lets
 * libpng write straight into them. Encoding points libpng at the caller's rows and collects the
 * output through a write callback. In both directions a libpng error jumps back into the run
 * function, which returns false, and the outer function turns the recorded text into a
 * PictureError.
 */
#include "tervane_image/png.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <optional>
#include <string>

#include "tervane_image/detail/png_reader.hpp"

namespace tervane_image {
namespace {

// libpng reports a failure by jumping back to a `setjmp`. Objects of the frame that called
// `setjmp` and changed after it are indeterminate once the jump lands, so a vector among them
// may leak its buffer or free a stale one. Each run therefore calls `setjmp` in a small
// function of its own whose frame holds nothing that changes; everything the run changes sits
// in a `...Run` struct in the caller's frame.

template <class Picture>
struct PngRun {
  Picture picture;
  // One pointer per row into picture.pixels, so the pixels must not be resized once these are
  // filled.
  std::vector<png_bytep> rows;
  std::optional<PictureError> failure;
};

template <class Picture>
[[gnu::noinline]] bool run_png(detail::PngReader& reader, unsigned channels, const DecodeOptions& options,
                               PngRun<Picture>& run) {
  png_structp png = reader.png();
  png_infop info = reader.info();
  // Must precede the reading calls below, because an error in one of them lands here with a
  // nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    run.failure.emplace(reader.message());
    return false;
  }
  png_read_info(png, info);
  const auto width = png_get_image_width(png, info);
  const auto height = png_get_image_height(png, info);
  // Runs on the header alone, before the pixel buffer is allocated, so a refused picture costs no
  // pixel memory.
  if (auto fits = admit(width, height, channels, options); !fits) {
    run.failure.emplace(fits.error());
    return false;
  }

  // Expansion turns palettes into RGB, widens small grey samples to 8 bits and makes tRNS
  // transparency an alpha channel; the next call reduces 16-bit samples to 8.
  png_set_expand(png);
  png_set_scale_16(png);
  // The three-channel form drops alpha without blending. The four-channel form adds opaque alpha
  // only where the file has none.
  if (channels == 3) {
    png_set_strip_alpha(png);
  } else {
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  // Applies the transformations requested above, so the row size read next describes the converted
  // output.
  png_read_update_info(png, info);
  // libpng writes this many bytes through each row pointer, so a larger row would overrun the
  // buffer. A width of 10 with 4 channels must give exactly 40.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * channels) {
    run.failure.emplace("unexpected PNG sample layout");
    return false;
  }
  run.picture.width = width;
  run.picture.height = height;
  // Widening before the multiplication keeps the product from wrapping at 32 bits where size_t is
  // wider.
  run.picture.pixels.assign(static_cast<std::size_t>(width) * height * channels, 0);
  run.rows.resize(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    run.rows[y] = run.picture.pixels.data() + static_cast<std::size_t>(y) * width * channels;
  }
  png_read_image(png, run.rows.data());
  return true;
}

template <class Picture>
std::expected<Picture, PictureError> decode(std::span<const std::uint8_t> bytes, unsigned channels,
                                            const DecodeOptions& options) {
  if (auto fits = admit_input(bytes, options); !fits) return std::unexpected(std::move(fits.error()));
  detail::PngReader reader(bytes);
  if (!reader.ready()) return std::unexpected(PictureError("out of memory"));
  PngRun<Picture> run;
  if (!run_png(reader, channels, options, run)) {
    // Every path that ends the run early has set the failure; the fallback keeps tidy's reading sound.
    return std::unexpected(std::move(run.failure).value_or(PictureError("the PNG decoder failed")));
  }
  return std::move(run.picture);
}

// Its address serves as both the error pointer and the write pointer of libpng, so it must outlive
// the png_structp.
struct PngWrite {
  std::vector<std::uint8_t> bytes;
  std::vector<png_bytep> rows;
  std::string failure;
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<PngWrite*>(png_get_io_ptr(png));
  out->bytes.insert(out->bytes.end(), data, data + length);
}

// libpng requires an error handler not to return, so the text is copied first and the jump then
// ends the run.
void write_failed(png_structp png, png_const_charp message) {
  static_cast<PngWrite*>(png_get_error_ptr(png))->failure = message;
  png_longjmp(png, 1);
}

// Replaces libpng's default handler, which would print warnings to stderr.
void ignore_warning(png_structp, png_const_charp) {}

[[gnu::noinline]] bool run_write(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height,
                                 const PngEncoding& encoding, PngWrite& out) {
  // The failure text is already in out.failure by the time the jump arrives here.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, append_bytes, nullptr);
  if (encoding.level.has_value()) {
    // Out-of-range levels are pulled in: 12 becomes 9 and -3 becomes 0. The 6 is never used, since
    // the level is known to be set here.
    png_set_compression_level(png, std::clamp(encoding.level.value_or(6), 0, 9));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  }
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, out.rows.data());
  png_write_end(png, info);
  return true;
}

}  // namespace

std::expected<RgbPicture, PictureError> decode_png_rgb(std::span<const std::uint8_t> bytes,
                                                       const DecodeOptions& options) {
  return decode<RgbPicture>(bytes, 3, options);
}

std::expected<RgbaPicture, PictureError> decode_png_rgba(std::span<const std::uint8_t> bytes,
                                                         const DecodeOptions& options) {
  return decode<RgbaPicture>(bytes, 4, options);
}

std::expected<std::vector<std::uint8_t>, PictureError> encode_png(std::uint32_t width, std::uint32_t height,
                                                                  std::span<const std::uint8_t> rgba,
                                                                  PngEncoding encoding) {
  // A 3 x 2 picture must bring exactly 24 bytes. The row pointers below rely on this check.
  if (width == 0 || height == 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    return std::unexpected(PictureError("the picture has no pixels or the wrong number of them"));
  }
  PngWrite out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, write_failed, ignore_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    // Accepts a null png, so one call covers failure of either creation step.
    png_destroy_write_struct(&png, &info);
    return std::unexpected(PictureError("out of memory"));
  }
  out.rows.resize(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // libpng's row type is not const; it only reads the rows.
    out.rows[y] = const_cast<png_bytep>(rgba.data() + static_cast<std::size_t>(y) * width * 4);
  }
  const bool written = run_write(png, info, width, height, encoding, out);
  // Runs on success and failure alike, before the result is looked at, so neither path leaks the
  // libpng structs.
  png_destroy_write_struct(&png, &info);
  if (!written) return std::unexpected(PictureError(out.failure.empty() ? "the PNG encoder failed" : out.failure));
  return std::move(out.bytes);
}

std::expected<std::vector<std::uint8_t>, PictureError> encode_png(const RgbaPicture& picture,
                                                                  PngEncoding encoding) {
  // A picture whose pixel count disagrees with its size is refused by the overload this forwards
  // to.
  return encode_png(picture.width, picture.height, picture.pixels, encoding);
}

}  // namespace tervane_image
