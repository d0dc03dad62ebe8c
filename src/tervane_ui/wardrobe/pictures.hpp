// The wardrobe's pictures: textures made from decoded skin and cape pictures, and thumbnails
// rendered by the software player renderer: a library skin as a standing figure, a cape from
// behind.
//
//   Texture skin = pictures::texture(look.skin);             // none when the renderer refuses it
//   auto shown = pictures::picture(pictures::render_skin(render, skin, model));
#pragma once

#include <QImage>
#include <cstdint>
#include <optional>

#include "tervane_skin_render/player.hpp"
#include "tervane_ui/skin_view/look.hpp"
#include "tervane_ui/skin_view/skin_viewer.hpp"

namespace tervane_ui::wardrobe::pictures {

inline constexpr std::uint32_t skin_width = 224;
inline constexpr std::uint32_t skin_height = 336;
inline constexpr std::uint32_t cape_width = 112;
inline constexpr std::uint32_t cape_height = 168;
inline constexpr tervane_skin_render::player::Camera skin_camera{.yaw = 0.45f, .pitch = 0.12f, .zoom = 1.0f};
// From behind: half a turn and a little more.
inline constexpr tervane_skin_render::player::Camera cape_camera{.yaw = 3.4915926f, .pitch = 0.1f, .zoom = 1.0f};

// A shared renderer texture of the picture; none when the renderer refuses it.
skin_view::Texture texture(const tervane_core::appearance::skin::Pixels& picture);
// A one-frame picture of the frame's pixels as they are; none when they do not fill the frame.
std::optional<QImage> picture(const tervane_skin_render::player::Frame& frame);

// The thumbnail frames.
tervane_skin_render::player::Frame render_skin(const skin_view::Render& render, const skin_view::Texture& skin,
                                               tervane_core::appearance::skin::SkinModel model);
tervane_skin_render::player::Frame render_cape(const skin_view::Render& render, const skin_view::Texture& cape);

// The same pixels: one shared texture, or two of equal size and bytes.
bool same_texture(const skin_view::Texture& a, const skin_view::Texture& b);

}  // namespace tervane_ui::wardrobe::pictures
