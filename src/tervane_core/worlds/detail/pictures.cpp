/*
 * Adapts the picture library to this module's plain-text errors: both calls hand their input to
 * tervane_image, move the result out, and reduce a failure to a string the caller can show.
 */
#include "tervane_core/worlds/detail/pictures.hpp"

#include "tervane_image/decode.hpp"
#include "tervane_image/png.hpp"

namespace tervane_core::worlds::detail {

std::expected<RgbaPicture, std::string> decode_rgba(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  tervane_image::DecodeOptions options{
      .max_width = limits.max_width, .max_height = limits.max_height, .max_bytes = limits.max_bytes};
  // Zero means no limit here, so it must not be copied over the library's own default for
  // jpeg_memory.
  if (limits.max_bytes != 0) options.jpeg_memory = limits.max_bytes;
  auto picture = tervane_image::decode_rgba(bytes, options);
  if (!picture) {
    // Only this kind gets a fixed sentence; other failures keep the decoder's wording.
    if (picture.error().kind() == tervane_image::PictureError::Kind::TooLarge) {
      return std::unexpected(std::string("the picture is too large"));
    }
    return std::unexpected(picture.error().message());
  }
  return std::move(*picture);
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaPicture& picture) {
  auto png = tervane_image::encode_png(picture);
  if (!png) return std::unexpected(png.error().message());
  return std::move(*png);
}

}  // namespace tervane_core::worlds::detail
