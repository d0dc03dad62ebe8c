// The added-packs file of a game (`Layout::schematic_packs`): the resource packs the user added
// to the studio from outside the game's folders, absolute paths in the order added.
//
//   auto packs = added::add(layout.schematic_packs(id), "/home/me/packs/Faithful.zip");
//   auto left = added::remove(layout.schematic_packs(id), "/home/me/packs/Faithful.zip");
//
// Each change reads, changes and writes the file under the game's choice lock. Reading never
// fails (a missing or damaged file is empty).
#pragma once

#include <expected>
#include <filesystem>
#include <vector>

#include "tervane_core/error.hpp"

namespace tervane_core::worlds::schematic_assets {

std::vector<std::filesystem::path> read_added(const std::filesystem::path& file);

namespace added {

std::expected<void, ServiceError> write(const std::filesystem::path& file,
                                        const std::vector<std::filesystem::path>& packs);
// A pack is an absolute path to a ".zip" file, or to a folder holding a file "pack.mcmeta" or
// a folder "assets"; anything else is refused with "{} is not a resource pack" and the file is
// not touched. An equal path is kept once; the file is written either way.
std::expected<std::vector<std::filesystem::path>, ServiceError> add(const std::filesystem::path& file,
                                                                    const std::filesystem::path& pack);
std::expected<std::vector<std::filesystem::path>, ServiceError> remove(const std::filesystem::path& file,
                                                                       const std::filesystem::path& pack);

}  // namespace added

}  // namespace tervane_core::worlds::schematic_assets
