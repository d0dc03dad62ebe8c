#pragma once
// The text form of tag data (SNBT) as the game's commands write it: {key:value,...} compounds,
// [a,b] lists of one kind, [B;..], [I;..] and [L;..] arrays, quoted or bare strings, and numbers
// with their kind suffix (1b, 2s, 3, 4L, 5.0f, 6.0 or 6d; true and false are bytes).
//
//   auto tag = tervane_nbt::parse_snbt_compound("{Items:[{id:\"minecraft:stone\",Count:5b}]}");
//   if (!tag) show(tag.error());  // "expected ':' at character 7"

#include <expected>
#include <string>
#include <string_view>

#include "tervane_nbt/tag.hpp"

namespace tervane_nbt {

// Exactly one compound, with only white space around it. Nesting is limited to 512 levels.
std::expected<Tag, std::string> parse_snbt_compound(std::string_view text);

}  // namespace tervane_nbt
