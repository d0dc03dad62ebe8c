// How the viewer's camera and stage follow the user: keys, the scroll wheel, dragging, and the
// stage's height in a window of a given content height. Every move goes through the renderer's
// limits (`Camera::clamped`).
//
//   camera = after_key(camera, "+").value_or(camera);   // zoom × 1.15, at most 2.5
//   camera = zoomed(camera, scroll_amount(lines * pixels_per_line));
#pragma once

#include <optional>
#include <string_view>

#include "tervane_skin_render/player.hpp"

namespace tervane_ui::skin_view {

using Camera = tervane_skin_render::player::Camera;

inline constexpr Camera initial_camera{.yaw = 0.45f, .pitch = 0.12f, .zoom = 1.0f};
// A wheel notch (or a line of a line-based delta) counts as this many pixels.
inline constexpr float pixels_per_line = 24.0f;

// The stage's height in logical pixels: the content height less 480, within 200 and 480.
int stage_height(int content_height);
// The zoom exponent of a vertical scroll of `pixels`: pixels × 0.01 within [-1, 1].
float scroll_amount(float pixels);
// The camera zoomed by e^amount.
Camera zoomed(Camera camera, float amount);
// The camera turned by a drag step of (dx, dy) pixels.
Camera dragged(Camera camera, float dx, float dy);
// The camera after a key, by its name ("+", "=", "-", "up", "down", "left", "right", "r");
// none for any other key.
std::optional<Camera> after_key(Camera camera, std::string_view name);

}  // namespace tervane_ui::skin_view
