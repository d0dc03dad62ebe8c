/*
 * Makes renderer textures from decoded pictures, draws a skin or a cape through the caller's
 * render function with a fixed camera and size, and turns the frame into a QImage.
 */
#include "tervane_ui/wardrobe/pictures.hpp"

#include "tervane_ui/skin_view/frame_picture.hpp"

namespace tervane_ui::wardrobe::pictures {

namespace player = tervane_skin_render::player;

skin_view::Texture texture(const tervane_core::appearance::skin::Pixels& picture) {
  return skin_view::texture_of(picture);
}

std::optional<QImage> picture(const player::Frame& frame) { return skin_view::frame_picture(frame); }

player::Frame render_skin(const skin_view::Render& render, const skin_view::Texture& skin,
                          tervane_core::appearance::skin::SkinModel model) {
  // The figure holds a plain pointer into the shared texture, so `skin` must stay alive until the
  // render call returns.
  const player::Figure figure{.skin = skin.get(),
                              .cape = nullptr,
                              .slim = model == tervane_core::appearance::skin::SkinModel::Slim,
                              .elytra = false,
                              .layers = true};
  return render(figure, skin_camera, skin_width, skin_height);
}

player::Frame render_cape(const skin_view::Render& render, const skin_view::Texture& cape) {
  const player::Figure figure{.skin = nullptr, .cape = cape.get(), .slim = false, .elytra = false, .layers = true};
  return render(figure, cape_camera, cape_width, cape_height);
}

bool same_texture(const skin_view::Texture& a, const skin_view::Texture& b) {
  // Two missing textures count as the same, so past this line at most one is null. The byte
  // comparison comes last because it is the costly step.
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return a->width == b->width && a->height == b->height && a->pixels == b->pixels;
}

}  // namespace tervane_ui::wardrobe::pictures
