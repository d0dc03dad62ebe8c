// Names for game data versions, from the list of versions the block assets know.
//
//   version_name(known, 3955);   // "1.21.1", or "Data version 3955" when no entry carries it
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace tervane_ui::schematic_studio::versions {

// The first entry whose data version, read as a signed 32-bit number, equals `data_version`.
std::string version_name(std::span<const std::pair<std::string, std::uint32_t>> known, std::int32_t data_version);

}  // namespace tervane_ui::schematic_studio::versions
