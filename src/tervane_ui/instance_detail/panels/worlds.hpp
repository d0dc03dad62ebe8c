// The worlds tab's rules without widgets: which worlds show and in what order, which world the
// running game has open, what a drop of files on the list imports, and which keys of a world's
// row are usable.
//
//   auto shown = ordered_worlds(list, " sky ", WorldSort::Name);
//   auto playing = playing_world(list, session_start_ms);    // the folder, if any
//   auto drop = dropped_archive({"a.zip", "b.png"});          // imports a.zip, says only one
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/worlds/saves.hpp"

namespace tervane_ui::instance_detail::panels::worlds {

using tervane_core::worlds::WorldInfo;

enum class WorldSort : std::uint8_t { LastPlayed = 0, Name = 1 };

// The worlds whose lower-cased name or folder holds the trimmed, lower-cased search, sorted
// (stably) newest played first with never-played worlds last, or by lower-cased name.
std::vector<const WorldInfo*> ordered_worlds(std::span<const WorldInfo> worlds, std::string_view search,
                                             WorldSort sort);

// The folder the game started at `started_ms` holds open, judged by the worlds' lock times.
std::optional<std::string> playing_world(std::span<const WorldInfo> worlds, std::int64_t started_ms);

// What a drop of files on the list does: the first ".zip" (any case) is imported; `told` is the
// toast's message id when some files are not taken ("instance-world-drop-one") or none is
// ("instance-world-drop-unsupported").
struct Drop {
  std::optional<std::filesystem::path> import;
  std::optional<std::string_view> told;
  bool operator==(const Drop&) const = default;
};
Drop dropped_archive(std::span<const std::filesystem::path> paths);

// The usable keys of one world's row.
struct WorldKeys {
  bool enter = false;
  bool remove = false;  // delete, copy, backup and export
  bool reveal = true;
  bool old_version = false;  // the enter key explains why it is off
  bool operator==(const WorldKeys&) const = default;
};
struct RowState {
  bool busy = false;
  bool running = false;
  bool old_version = false;  // the game cannot open a world from the launcher
  const std::optional<std::string>* playing = nullptr;
};
WorldKeys world_keys(const WorldInfo& world, const RowState& state);

}  // namespace tervane_ui::instance_detail::panels::worlds
