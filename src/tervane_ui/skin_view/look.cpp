/*
 * Turns core pictures into textures held by shared pointers; a missing picture and one the
 * renderer refuses both end as a null texture.
 */
#include "tervane_ui/skin_view/look.hpp"

#include <utility>

namespace tervane_ui::skin_view {

Texture texture_of(const tervane_core::appearance::skin::Pixels& picture) {
  auto made = tervane_skin_render::player::Texture::make(picture.width, picture.height, picture.rgba);
  if (!made) return nullptr;
  return std::make_shared<const tervane_skin_render::player::Texture>(std::move(*made));
}

Look Look::from_core(const tervane_core::appearance::skin::AccountLook& look) {
  Look out;
  if (look.skin) out.skin = texture_of(*look.skin);
  if (look.cape) out.cape = texture_of(*look.cape);
  // The model is kept even when both textures are null.
  out.model = look.model;
  return out;
}

}  // namespace tervane_ui::skin_view
