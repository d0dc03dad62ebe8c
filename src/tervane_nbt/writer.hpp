#pragma once
// Writing tag documents. `to_bytes` gives an uncompressed document whose root is the given
// compound under an empty name; a caller that stores a compressed file compresses it itself.
//
//   std::vector<std::uint8_t> bytes = tervane_nbt::to_bytes(servers);

#include <cstdint>
#include <string_view>
#include <vector>

#include "tervane_nbt/tag.hpp"

namespace tervane_nbt {

// Appends `text` in the format's modified UTF-8 with its 16-bit length. A text longer than 65,535
// encoded bytes is cut at the last whole character that fits.
void write_name(std::vector<std::uint8_t>& out, std::string_view text);
// Appends `tag`'s payload, without id or name. Lists take the element id of their first element.
void write_payload(std::vector<std::uint8_t>& out, const Tag& tag);
// A tag of any kind but `Compound` is written as an empty compound.
std::vector<std::uint8_t> to_bytes(const Tag& root);

}  // namespace tervane_nbt
