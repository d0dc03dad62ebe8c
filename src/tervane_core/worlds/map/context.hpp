// The saves of a game as mappable worlds: each save with its seed (from "level.dat" or the world
// generation settings), spawn and data version. Files are reached only through real folders (a
// link on the way is never followed) and a file over 8 MiB is not read.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "tervane_core/worlds/map/store.hpp"
#include "tervane_core/worlds/saves.hpp"
#include "tervane_nbt/tag.hpp"

namespace tervane_core::worlds::map::context {

inline constexpr std::uintmax_t save_file_limit = 8'388'608;

// The tag tree of `file` under `root`; nothing when it lies outside the root, a step is a link or
// missing, it is too large or no tag tree.
std::optional<tervane_nbt::Tag> read(const std::filesystem::path& root, const std::filesystem::path& file);

// One world per save, in the scan's order.
std::expected<std::vector<WorldMapContext>, WorldError> contexts(std::string_view instance,
                                                                 const std::filesystem::path& game);

}  // namespace tervane_core::worlds::map::context
