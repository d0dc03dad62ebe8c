// The game data version a schematic file records: "MinecraftDataVersion" (Litematica),
// "DataVersion" (structures, Sponge v2) or "Schematic" > "DataVersion" (Sponge v3), the first
// one that holds an integer deciding. Nothing for bytes that are not tag data and for a value
// outside 1 to 4294967295.
//
//   auto version = data_version(file_bytes);   // 3953, or nothing
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tervane_core::worlds::schematic_assets {

std::optional<std::uint32_t> data_version(std::span<const std::uint8_t> bytes);

}  // namespace tervane_core::worlds::schematic_assets
