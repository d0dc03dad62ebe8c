#include "tervane_image/webp.hpp"

#include <algorithm>

#include <webp/decode.h>

namespace tervane_image {

std::expected<RgbPicture, PictureError> decode_webp(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
    return std::unexpected(PictureError("the WebP data is damaged"));
  }
  if (features.has_animation) return std::unexpected(PictureError("animated WebP pictures are not supported"));
  if (auto fits = admit(static_cast<std::uint64_t>(std::max(features.width, 0)),
                        static_cast<std::uint64_t>(std::max(features.height, 0)), 3, options);
      !fits) {
    return std::unexpected(fits.error());
  }
  RgbPicture picture{static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height), {}};
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
  if (!WebPDecodeRGBInto(bytes.data(), bytes.size(), picture.pixels.data(), picture.pixels.size(),
                         static_cast<int>(picture.width * 3))) {
    return std::unexpected(PictureError("the WebP data is damaged"));
  }
  return picture;
}

}  // namespace tervane_image
