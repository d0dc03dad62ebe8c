// Old entity texture names to the names baked packs keep them under, so that a resource pack
// made for an older game version, and a lookup by an older name, still find the texture. The
// table (120 rows, all under "minecraft:entity/") is built once per process on first use, safely
// from several threads, and only read afterwards.
//
//   canonical_texture("minecraft:entity/chicken");   // "minecraft:entity/chicken/chicken_temperate"
#pragma once

#include <map>
#include <string>

namespace tervane_block_assets::bake {

const std::map<std::string, std::string>& renames();
// The table's name for `texture`, or `texture` itself. Exact and case-sensitive.
std::string canonical_texture(std::string texture);

}  // namespace tervane_block_assets::bake
