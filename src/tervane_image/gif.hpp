// GIF pictures through giflib: the first frame drawn on its logical screen (pixels the frame
// does not cover and transparent ones stay black), or every frame of an animation composed as it
// shows (transparent where nothing was drawn, each frame's disposal honoured).
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tervane_image/decode.hpp"
#include "tervane_image/frames.hpp"
#include "tervane_image/picture.hpp"

namespace tervane_image {

[[nodiscard]] std::expected<RgbPicture, PictureError> decode_gif(std::span<const std::uint8_t> bytes,
                                                                 const DecodeOptions& options = {});

// Hands every frame to `frame` in order and answers how many it handed over. A frame that fails
// to decode ends the reading; it is an error only when no frame came before it. The screen is
// checked against `options` (4 bytes a pixel, twice: the canvas and what a frame restores).
[[nodiscard]] std::expected<std::size_t, PictureError> decode_gif_frames(std::span<const std::uint8_t> bytes,
                                                                         const DecodeOptions& options,
                                                                         const FrameSink& frame);

}  // namespace tervane_image
