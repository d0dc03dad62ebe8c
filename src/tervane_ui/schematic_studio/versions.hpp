// What the studio knows of game versions: names for data versions, and the compatibility check
// of the open file, a trial conversion down to the game's data version with the block catalogues
// the back end supplies. The view's side (asking, routing the catalogue answers) is in
// versions.cpp with the rest of `StudioView`.
//
//   version_name(known, 3955);   // "1.21.1", or "Data version 3955" when no entry carries it
//   auto report = check(bytes, catalogs, 3700);   // none when the file does not decode
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_block_assets/catalog.hpp"
#include "tervane_schematic/convert.hpp"
#include "tervane_ui/schematic_studio/messages.hpp"

namespace tervane_ui::schematic_studio::versions {

// The first entry whose data version, read as a signed 32-bit number, equals `data_version`.
std::string version_name(std::span<const std::pair<std::string, std::uint32_t>> known, std::int32_t data_version);

// The data version of the entry named `name`; none without a list or such an entry.
std::optional<std::uint32_t> data_version_of(const std::vector<std::pair<std::string, std::uint32_t>>* known,
                                             std::string_view name);

// The vanilla block ids the conversion found missing, in byte order, each once.
std::vector<std::string> missing_blocks(std::span<const tervane_schematic::convert::Loss> losses);
// A replacement among the target's blocks for each missing block that has one.
std::map<std::string, std::string> suggestions(std::span<const tervane_schematic::convert::Loss> losses,
                                               const tervane_block_assets::BlockCatalog& target);

struct Check {
  std::vector<std::string> missing;
  std::map<std::string, std::string> suggestions;
};
// Converts the file down to `target` with the catalogues; none when the bytes do not decode,
// the target is negative or there is no target catalogue. Runs off the UI thread.
std::optional<Check> check(const Bytes& bytes, const CatalogPair& catalogs, std::int32_t target);

}  // namespace tervane_ui::schematic_studio::versions
