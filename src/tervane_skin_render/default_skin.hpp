// The default skin the game gives a profile that has none: its id is folded into a hash, and the
// hash picks one of eighteen skins (nine characters, each slim and wide). Launcher accounts and
// schematic players share this rule.
//
//   auto hash = default_skin_hash("00000000000000010000000000000000");   // 1
//   DefaultSkin skin = default_skin(*hash);                            // "ari", slim
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tervane_skin_render {

inline constexpr std::array<std::string_view, 9> default_characters = {"alex", "ari",   "efe",   "kai", "makena",
                                                                       "noor", "steve", "sunny", "zuri"};

struct DefaultSkin {
  std::size_t index = 0;  // 0 to 17: the slim skins first, then the wide ones
  std::string_view character;
  bool slim = false;
};

// The id as 32 hex digits (a leading "+" and 31 digits also reads): the four 32-bit words
// XORed together, taken as signed. None for any other text.
std::optional<std::int32_t> default_skin_hash(std::string_view hex);

// The skin the hash picks among the eighteen.
DefaultSkin default_skin(std::int32_t hash);

}  // namespace tervane_skin_render
