// What the 3D skin viewer shows: the renderer's textures of a skin and a cape, shared between
// the viewer, its draw tasks and the wardrobe's caches, and the arm model.
//
//   Look look = Look::from_core(account_look);   // a picture the renderer refuses is absent
#pragma once

#include <memory>

#include "tervane_core/appearance/skin/pixels.hpp"
#include "tervane_skin_render/player.hpp"

namespace tervane_ui::skin_view {

using tervane_core::appearance::skin::SkinModel;
// Read-only once made, so draw tasks on other threads may hold it.
using Texture = std::shared_ptr<const tervane_skin_render::player::Texture>;

// A copy of the picture as a renderer texture; none when a side is 0 or the bytes do not match.
Texture texture_of(const tervane_core::appearance::skin::Pixels& picture);

struct Look {
  Texture skin;
  Texture cape;
  SkinModel model = SkinModel::Wide;

  static Look from_core(const tervane_core::appearance::skin::AccountLook& look);
};

}  // namespace tervane_ui::skin_view
