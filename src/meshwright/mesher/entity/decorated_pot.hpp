// Decorated pot sides: which sherd each side carries, and a side picture with its pattern.
//
//   auto sherds = decorated_pot::patterns(block);           // back, left, right, front
//   if (sherds[3]) auto front = decorated_pot::composite_side(pack, *sherds[3]);
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "meshwright/resource_pack/resource_pack.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher::entity::decorated_pot {

inline constexpr std::array<std::string_view, 4> side_bones = {"back", "left", "right", "front"};
inline constexpr std::string_view plain_side = "entity/decorated_pot/decorated_pot_side";

// The sherds of the "sherds" property in side order; none for a plain side (brick or empty).
std::array<std::optional<std::string>, 4> patterns(const types::InputBlock& block);
// The plain side with the sherd's pattern over it; none without the plain side.
std::optional<resource_pack::TextureData> composite_side(const resource_pack::ResourcePack& pack,
                                                         std::string_view sherd);

}  // namespace meshwright::mesher::entity::decorated_pot
