// The order file of a game (`Layout::schematic_order`): a JSON array of source paths, bottom to
// top, as the user placed them in the studio's source list.
//
//   auto arranged = arrange(candidates, read_order(layout.schematic_order(id)));
//   if (auto moved = swapped(arranged, a, b)) write_order(layout.schematic_order(id), *moved);
//
// Reading never fails (a missing or damaged file is empty). Paths compare part by part.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "tervane_core/error.hpp"

namespace tervane_core::worlds::schematic_assets {

using Paths = std::vector<std::filesystem::path>;

Paths read_order(const std::filesystem::path& file);
// Pretty JSON through a unique temporary and a rename, under the game's choice lock.
std::expected<void, ServiceError> write_order(const std::filesystem::path& file, const Paths& order);

// Sources not in the order first, in the list's order, then the placed ones in stored order.
Paths arrange(std::span<const std::filesystem::path> list, std::span<const std::filesystem::path> order);
// The list with the first a and the first b exchanged; nothing when either is missing or they
// are the same entry.
std::optional<Paths> swapped(std::span<const std::filesystem::path> list, const std::filesystem::path& a,
                             const std::filesystem::path& b);

}  // namespace tervane_core::worlds::schematic_assets
