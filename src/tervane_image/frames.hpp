// How the animation decoders hand over frames: each frame composed on the full canvas as it
// shows, RGBA, with how long it shows, one at a time, so a caller can shrink each as it comes
// and stop reading once it has enough.
//
//   decode_gif_frames(bytes, options, [&](const RgbaPicture& frame, std::chrono::milliseconds delay) {
//     keep(shrink(frame), delay);
//     return kept_bytes() <= limit;                    // false: read no further frame
//   });
#pragma once

#include <chrono>
#include <functional>

#include "tervane_image/picture.hpp"

namespace tervane_image {

// The picture is only valid during the call. Returning false stops the reading.
using FrameSink = std::function<bool(const RgbaPicture& frame, std::chrono::milliseconds delay)>;

}  // namespace tervane_image
