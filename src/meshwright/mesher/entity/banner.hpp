// Banner pictures: the base cloth dyed, then each pattern mask laid over it in its own dye.
//
//   auto patterns = banner::parse_patterns("stripe_top:red,border:blue");
//   auto picture = banner::composite_banner_texture(pack, "white", patterns);   // or none
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "meshwright/resource_pack/resource_pack.hpp"

namespace meshwright::mesher::entity::banner {

using Patterns = std::vector<std::pair<std::string, std::string>>;  // (pattern, dye)

// Comma-separated "pattern:dye" items; an item without a colon is dropped.
Patterns parse_patterns(std::string_view text);
// None when the pack lacks the banner base or its base mask.
std::optional<resource_pack::TextureData> composite_banner_texture(const resource_pack::ResourcePack& pack,
                                                                   std::string_view base_dye, const Patterns& patterns);
// Dyes the picture where the grey mask covers it, over the overlapping area only.
void apply_pattern_mask(resource_pack::TextureData& picture, const resource_pack::TextureData& mask,
                        std::array<std::uint8_t, 3> dye);

}  // namespace meshwright::mesher::entity::banner
