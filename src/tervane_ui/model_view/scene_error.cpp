/*
 * Puts the error's own text into the catalogue sentence chosen by its message id, in the current
 * language.
 */
#include "tervane_ui/model_view/scene_error.hpp"

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::model_view {

std::string scene_error_text(const tervane_schematic_render::error::SceneError& error) {
  return i18n::current_loader().format(error.message_id(), {{"detail", error.text}});
}

}  // namespace tervane_ui::model_view
