// Legacy skins: W × W/2 pictures from before the game had left limbs and an outer layer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tervane_skin_render::legacy_skin {

// A width that is a multiple of 64 and twice the height.
bool is_legacy(std::uint32_t width, std::uint32_t height);

// The W × W picture the game makes of a legacy W × W/2 one (RGBA rows, `width` wide): the left
// arm and leg mirrored from the right ones, and a hat that fills its whole area opaque cleared
// (old skins painted it; old games never drew it).
std::vector<std::uint8_t> in_modern_layout(std::span<const std::uint8_t> rgba, std::uint32_t width);

}  // namespace tervane_skin_render::legacy_skin
