/*
 * Turns encoded picture bytes into RGB or RGBA pixels by picking a decoder from the leading bytes.
 * Both entry points first check the encoded size, then recognise the format, then pass the bytes
 * and limits on to the format's decoder. The declared picture size is judged by admit(), which is
 * kept here so that the decoders share one set of rules and messages. RGBA output comes straight
 * from the PNG and JPEG decoders, while WebP and GIF go through RGB and are widened afterwards.
 */
#include "tervane_image/decode.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "tervane_image/gif.hpp"
#include "tervane_image/jpeg.hpp"
#include "tervane_image/png.hpp"
#include "tervane_image/webp.hpp"

namespace tervane_image {
namespace {

constexpr std::uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::string size_text(std::uint64_t width, std::uint64_t height) {
  return "the picture is " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

}  // namespace

std::expected<void, PictureError> admit_input(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  // The limit is inclusive: a file of exactly max_input_bytes passes.
  if (options.max_input_bytes != 0 && bytes.size() > options.max_input_bytes) {
    return std::unexpected(PictureError("the file is too large", PictureError::Kind::FileTooLarge));
  }
  return {};
}

std::expected<void, PictureError> admit(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel,
                                        const DecodeOptions& options) {
  if (width == 0 || height == 0) return std::unexpected(PictureError("the picture has no pixels"));
  // A picture exactly on the budget passes: 10000 x 10000 meets the default of 100,000,000, and
  // 10001 x 10000 is refused. The error carries the declared sides as well as the text.
  if (width * height > options.pixel_budget) {
    return std::unexpected(PictureError::too_large(size_text(width, height) + ", more than the " +
                                                       std::to_string(options.pixel_budget / 1'000'000) +
                                                       " megapixels allowed",
                                                   width, height));
  }
  // A limit of 0 switches that check off, so each is tested for 0 before it is compared.
  if ((options.max_width != 0 && width > options.max_width) ||
      (options.max_height != 0 && height > options.max_height) ||
      (options.max_bytes != 0 && width * height * bytes_per_pixel > options.max_bytes)) {
    return std::unexpected(PictureError::too_large(size_text(width, height) + ", more than allowed", width, height));
  }
  return {};
}

std::expected<PictureFormat, PictureError> recognise(std::span<const std::uint8_t> bytes) {
  auto starts = [&](std::string_view magic, std::size_t at = 0) {
    // The length is checked before the comparison, so input shorter than the signature, empty
    // input included, simply does not match.
    return bytes.size() >= at + magic.size() && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
  };
  if (bytes.size() >= sizeof png_signature && std::memcmp(bytes.data(), png_signature, sizeof png_signature) == 0) {
    return PictureFormat::Png;
  }
  if (starts("\xFF\xD8\xFF")) return PictureFormat::Jpeg;
  if (starts("GIF87a") || starts("GIF89a")) return PictureFormat::Gif;
  // RIFF is a general container: four bytes of tag, four of length, then the content type at byte
  // 8. Both tags must match, or other RIFF files would be taken for WebP.
  if (starts("RIFF") && starts("WEBP", 8)) return PictureFormat::WebP;
  return std::unexpected(PictureError("the picture format is not supported (use PNG, JPEG, WebP or GIF)",
                                      PictureError::Kind::Unsupported));
}

std::expected<RgbPicture, PictureError> decode_rgb(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  if (auto fits = admit_input(bytes, options); !fits) return std::unexpected(std::move(fits.error()));
  auto format = recognise(bytes);
  if (!format) return std::unexpected(format.error());
  switch (*format) {
    case PictureFormat::Png: return decode_png_rgb(bytes, options);
    case PictureFormat::Jpeg: return decode_jpeg(bytes, options);
    case PictureFormat::WebP: return decode_webp(bytes, options);
    case PictureFormat::Gif: return decode_gif(bytes, options);
  }
  return std::unexpected(PictureError("the picture format is not supported", PictureError::Kind::Unsupported));
}

std::expected<RgbaPicture, PictureError> decode_rgba(std::span<const std::uint8_t> bytes,
                                                     const DecodeOptions& options) {
  if (auto fits = admit_input(bytes, options); !fits) return std::unexpected(std::move(fits.error()));
  auto format = recognise(bytes);
  if (!format) return std::unexpected(format.error());
  if (*format == PictureFormat::Png) return decode_png_rgba(bytes, options);
  if (*format == PictureFormat::Jpeg) return decode_jpeg_rgba(bytes, options);
  // The other decoders give RGB, and the RGB picture and its RGBA copy exist together: 7 bytes
  // a pixel, of which the RGB decoder checks its 3.
  DecodeOptions rgb_options = options;
  // Dividing by 7 gives the whole pixels that fit, times 3 the RGB share. For 16 x 16 pixels a
  // limit of 1792 becomes 768, just enough; 1791 becomes 765 and is refused. The minimum of 1
  // keeps a limit below 7 from turning into 0, which would mean no limit.
  if (options.max_bytes != 0) rgb_options.max_bytes = std::max<std::uint64_t>(options.max_bytes / 7, 1) * 3;
  auto rgb = decode_rgb(bytes, rgb_options);
  if (!rgb) return std::unexpected(std::move(rgb.error()));
  RgbaPicture out{.width = rgb->width, .height = rgb->height, .pixels = {}};
  // The width is widened before multiplying, so the product is not computed in 32 bits.
  out.pixels.resize(static_cast<std::size_t>(rgb->width) * rgb->height * 4);
  for (std::size_t i = 0, j = 0; i < rgb->pixels.size(); i += 3, j += 4) {
    out.pixels[j] = rgb->pixels[i];
    out.pixels[j + 1] = rgb->pixels[i + 1];
    out.pixels[j + 2] = rgb->pixels[i + 2];
    out.pixels[j + 3] = 0xFF;
  }
  return out;
}

}  // namespace tervane_image
