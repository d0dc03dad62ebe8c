// WebP pictures through libwebp: a still picture as RGB (alpha dropped) or RGBA, and every frame
// of an animation through libwebpdemux, composed on the canvas as it shows.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tervane_image/decode.hpp"
#include "tervane_image/frames.hpp"
#include "tervane_image/picture.hpp"

namespace tervane_image {

// Animated pictures are refused by both still decoders.
[[nodiscard]] std::expected<RgbPicture, PictureError> decode_webp(std::span<const std::uint8_t> bytes,
                                                                  const DecodeOptions& options = {});
[[nodiscard]] std::expected<RgbaPicture, PictureError> decode_webp_rgba(std::span<const std::uint8_t> bytes,
                                                                        const DecodeOptions& options = {});

// Whether the file holds an animation; false for damaged data.
[[nodiscard]] bool webp_animated(std::span<const std::uint8_t> bytes);

// Hands every frame of an animated WebP to `frame` in order and answers how many it handed
// over. A frame that fails to decode ends the reading; it is an error only when no frame came
// before it. The canvas is checked against `options` (4 bytes a pixel, twice: libwebp keeps the
// canvas and the one before).
[[nodiscard]] std::expected<std::size_t, PictureError> decode_webp_frames(std::span<const std::uint8_t> bytes,
                                                                          const DecodeOptions& options,
                                                                          const FrameSink& frame);

}  // namespace tervane_image
