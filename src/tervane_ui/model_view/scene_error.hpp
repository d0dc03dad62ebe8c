// A preview failure as the person reads it: the catalogue sentence of its kind with the
// underlying error's own text in it. The viewer and the studio's thumbnails both show it so.
#pragma once

#include <string>

#include "tervane_schematic_render/error.hpp"

namespace tervane_ui::model_view {

std::string scene_error_text(const tervane_schematic_render::error::SceneError& error);

}  // namespace tervane_ui::model_view
