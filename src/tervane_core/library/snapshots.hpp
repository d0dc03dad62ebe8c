// Snapshots beside a running game: a world the game has open is never snapshotted, since the
// game rewrites its files while it runs.
//
//   auto started = instances.games_started(id);                 // Unix milliseconds
//   if (auto open = refuse_if_open(layout.game(id), "World", started); !open) return open;
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/snapshot_files.hpp"

template <>
struct tervane_core::WrappedErrorKind<tervane_core::instances::snapshot_files::SnapshotError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Snapshot;
};

namespace tervane_core::library {

// Refuses with "the running game has world {} open" when a running session (its start time in
// `started`, Unix milliseconds) has the world open, as `worlds::in_use` decides it. A world
// without a "session.lock", or no running session, is accepted.
Result<void> refuse_if_open(const std::filesystem::path& game, std::string_view world,
                            std::span<const std::int64_t> started);

}  // namespace tervane_core::library
