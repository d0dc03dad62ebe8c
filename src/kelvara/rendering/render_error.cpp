/*
 * Turns a render failure into the sentence shown to a person, appending the stored detail unless
 * no adapter was found.
 */
#include "kelvara/rendering/render_error.hpp"

namespace kelvara::rendering {

std::string RenderError::text() const {
  switch (kind) {
    case Kind::NoAdapter: return "No GPU adapter found. Neither hardware nor software rendering is available.";
    case Kind::DeviceCreation: return "Failed to create GPU device: " + detail;
    case Kind::RenderFailed: break;
  }
  return "Render failed: " + detail;
}

}  // namespace kelvara::rendering
