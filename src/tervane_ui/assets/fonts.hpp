// Registers the embedded typefaces with Qt's font database at start-up, before the first
// window opens (needs the QGuiApplication). Failures are logged; text then falls back to the
// system's families.
//
//   std::optional<PixelFace> pixel = register_fonts();   // kept by the application
#pragma once

#include <optional>
#include <span>
#include <string>

#include "tervane_ui/assets/assets.hpp"

namespace tervane_ui::assets {

// Present when the pixel face ("Monocraft") was registered.
struct PixelFace {};

// Registers the UI faces, then the pixel faces; answers PixelFace when the second step worked.
std::optional<PixelFace> register_fonts();

// One registration request: every face or an error naming the first that failed (exposed for
// tests).
std::optional<std::string> register_faces(std::span<const Face> faces);

}  // namespace tervane_ui::assets
