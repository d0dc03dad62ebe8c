/*
 * Turns renderer failures into `SceneError` values and maps each kind to its message id.
 */
#include "tervane_schematic_render/error.hpp"

namespace tervane_schematic_render::error {

SceneError SceneError::from_render(const kelvara::rendering::RenderError& error) {
  if (error.kind == kelvara::rendering::RenderError::Kind::NoAdapter) return no_gpu();
  return render(error.text());
}

std::string_view SceneError::message_id() const {
  switch (kind) {
    case Kind::NoGpu: return "model-error-no-gpu";
    case Kind::Schematic: return "model-error-parse";
    case Kind::Assets: return "model-error-pack";
    case Kind::Mesh: return "model-error-mesh";
    // Leaves the switch instead of returning, so that a value outside the enumerators also gets
    // the render message.
    case Kind::Render: break;
  }
  return "model-error-render";
}

}  // namespace tervane_schematic_render::error
