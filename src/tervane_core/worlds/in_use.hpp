// Which worlds a running game has open. The game rewrites a world's "session.lock" when it
// opens that world, and the access registry knows when each running game of an instance was
// started: a lock written at or after a start belongs to that run. With one running game only
// the newest such world counts (a game holds one world at a time); with several, every world
// locked since the earliest start does.
//
//   auto started = instances.games_started(id);
//   if (auto open = in_use::refuse_if_open(layout.game(id), "World", started); !open) return open;
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/error.hpp"

namespace tervane_core::worlds::in_use {

// Modification time of "<world>/session.lock" in Unix milliseconds; none when unreadable or out
// of range.
std::optional<std::int64_t> lock_touched_ms(const std::filesystem::path& world);

// The folder names of the worlds in use, from (folder, lock time) pairs in a given order.
std::vector<std::string> worlds_in_use(std::span<const std::pair<std::string, std::optional<std::int64_t>>> worlds,
                                       std::span<const std::int64_t> started);

// Refuses with "the running game has world {} open"; reads nothing when no game runs.
Result<void> refuse_if_open(const std::filesystem::path& game, std::string_view folder,
                            std::span<const std::int64_t> started);

}  // namespace tervane_core::worlds::in_use
