/*
 * Computes the camera that follows from a key, drag or wheel step, and the stage's height. Cameras
 * come in by value and go out as changed copies, so a move counts only once the caller stores the
 * result.
 */
#include "tervane_ui/skin_view/camera.hpp"

#include <algorithm>
#include <cmath>

namespace tervane_ui::skin_view {

int stage_height(int content_height) { return std::clamp(content_height - 480, 200, 480); }

float scroll_amount(float pixels) { return std::clamp(pixels * 0.01f, -1.0f, 1.0f); }

Camera zoomed(Camera camera, float amount) {
  camera.zoom *= std::exp(amount);
  return camera.clamped();
}

Camera dragged(Camera camera, float dx, float dy) {
  camera.yaw -= dx * 0.012f;
  camera.pitch += dy * 0.008f;
  return camera.clamped();
}

std::optional<Camera> after_key(Camera camera, std::string_view name) {
  if (name == "+" || name == "=") {
    camera.zoom *= 1.15f;
  } else if (name == "-") {
    // This is 1/1.15, so "-" undoes "+" unless a limit cut in between.
    camera.zoom *= 0.86956525f;
  } else if (name == "up") {
    camera.pitch -= 0.15f;
  } else if (name == "down") {
    camera.pitch += 0.15f;
  } else if (name == "left") {
    camera.yaw += 0.2f;
  } else if (name == "right") {
    camera.yaw -= 0.2f;
  } else if (name == "r") {
    return initial_camera;
  } else {
    return std::nullopt;
  }
  return camera.clamped();
}

}  // namespace tervane_ui::skin_view
