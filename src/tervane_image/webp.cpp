/*
 * Turns WebP bytes into pictures in two ways. The still decoders read the header, have its
 * declared size admitted against the caller's options, and only then allocate the pixels and let
 * libwebp write into them. The frame reader admits the canvas in the same way, has the demuxer
 * compose one full canvas after another, and passes each to the caller's sink with its delay until
 * the sink declines, a frame fails or none are left.
 */
#include "tervane_image/webp.hpp"

#include <algorithm>
#include <chrono>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

namespace tervane_image {
namespace {

PictureError damaged() { return PictureError("the WebP data is damaged"); }

// The still picture's features, its declared size admitted at `bytes_per_pixel`.
std::expected<WebPBitstreamFeatures, PictureError> still_features(std::span<const std::uint8_t> bytes,
                                                                  std::uint64_t bytes_per_pixel,
                                                                  const DecodeOptions& options) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return std::unexpected(damaged());
  if (features.has_animation) return std::unexpected(PictureError("animated WebP pictures are not supported"));
  // libwebp reports the size as signed ints. The clamp keeps a negative one from becoming a huge
  // unsigned value in the cast.
  if (auto fits = admit(static_cast<std::uint64_t>(std::max(features.width, 0)),
                        static_cast<std::uint64_t>(std::max(features.height, 0)), bytes_per_pixel, options);
      !fits) {
    return std::unexpected(fits.error());
  }
  return features;
}

// Lets a unique_ptr free the libwebp decoder on each way out of the frame reader, early returns
// included.
struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

}  // namespace

std::expected<RgbPicture, PictureError> decode_webp(std::span<const std::uint8_t> bytes, const DecodeOptions& options) {
  auto features = still_features(bytes, 3, options);
  if (!features) return std::unexpected(std::move(features.error()));
  RgbPicture picture{static_cast<std::uint32_t>(features->width), static_cast<std::uint32_t>(features->height), {}};
  // The cast comes first so that the whole product is computed in size_t. Rows are packed without
  // padding: 100 × 50 pixels take 15000 bytes, in rows of 300.
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
  if (!WebPDecodeRGBInto(bytes.data(), bytes.size(), picture.pixels.data(), picture.pixels.size(),
                         static_cast<int>(picture.width * 3))) {
    return std::unexpected(damaged());
  }
  return picture;
}

std::expected<RgbaPicture, PictureError> decode_webp_rgba(std::span<const std::uint8_t> bytes,
                                                          const DecodeOptions& options) {
  auto features = still_features(bytes, 4, options);
  if (!features) return std::unexpected(std::move(features.error()));
  RgbaPicture picture{static_cast<std::uint32_t>(features->width), static_cast<std::uint32_t>(features->height), {}};
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 0);
  // libwebp gets the buffer's size along with the row length and fails rather than write past the
  // end. On failure the partly filled picture is dropped, so a caller sees either a whole picture
  // or an error.
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), picture.pixels.data(), picture.pixels.size(),
                          static_cast<int>(picture.width * 4))) {
    return std::unexpected(damaged());
  }
  return picture;
}

bool webp_animated(std::span<const std::uint8_t> bytes) {
  WebPBitstreamFeatures features;
  return WebPGetFeatures(bytes.data(), bytes.size(), &features) == VP8_STATUS_OK && features.has_animation;
}

std::expected<std::size_t, PictureError> decode_webp_frames(std::span<const std::uint8_t> bytes,
                                                            const DecodeOptions& options, const FrameSink& frame) {
  // The canvas size is admitted before libwebp is asked to make one.
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return std::unexpected(damaged());
  if (auto fits = admit(static_cast<std::uint64_t>(std::max(features.width, 0)),
                        static_cast<std::uint64_t>(std::max(features.height, 0)), 8, options);
      !fits) {
    return std::unexpected(fits.error());
  }
  WebPAnimDecoderOptions decoder_options;
  if (!WebPAnimDecoderOptionsInit(&decoder_options)) return std::unexpected(damaged());
  decoder_options.color_mode = MODE_RGBA;
  decoder_options.use_threads = 0;
  // This only points at the caller's bytes, and the decoder goes on reading them there, so `bytes`
  // must stay valid until the last frame is out.
  WebPData data{bytes.data(), bytes.size()};
  std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &decoder_options));
  if (!decoder) return std::unexpected(damaged());
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return std::unexpected(damaged());
  // The allocation and the copy below use the demuxer's canvas size, not the header's, so this
  // size has to be admitted as well.
  if (auto fits = admit(info.canvas_width, info.canvas_height, 8, options); !fits) return std::unexpected(fits.error());

  RgbaPicture canvas{info.canvas_width, info.canvas_height, {}};
  const std::size_t canvas_bytes = std::size_t{info.canvas_width} * info.canvas_height * 4;
  std::size_t handed = 0;
  int shown_until = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
    std::uint8_t* pixels = nullptr;
    int ends_at = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &ends_at)) break;
    // `pixels` belongs to the decoder, which reuses it for the next frame, hence the copy. The
    // sink sees the same `canvas` object refilled each time and must copy what it wants to keep.
    canvas.pixels.assign(pixels, pixels + canvas_bytes);
    ++handed;
    // libwebp gives the time at which a frame ends, counted from the start, so the delay is the
    // difference: ends at 80, 160 and 240 give 80 ms each. A time that runs backwards gives zero.
    auto delay = std::chrono::milliseconds(std::max(ends_at - shown_until, 0));
    shown_until = ends_at;
    if (!frame(canvas, delay)) break;
  }
  if (handed == 0) return std::unexpected(damaged());
  return handed;
}

}  // namespace tervane_image
