/*
 * Decides whether a world folder must be left alone because a running game holds it.
 * refuse_if_open lists the saves folder, pairs each world with its lock time from lock_touched_ms,
 * and lets worlds_in_use compare those times with the game starts. Both sides of that comparison
 * are Unix milliseconds.
 */
#include "tervane_core/worlds/in_use.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "tervane_core/worlds/saves.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::in_use {

namespace fs = std::filesystem;

std::optional<std::int64_t> lock_touched_ms(const fs::path& world) {
  std::error_code code;
  const auto written = fs::last_write_time(world / "session.lock", code);
  if (code) return std::nullopt;
  // The file clock's epoch is up to the implementation, so the time is moved to the system clock
  // before its count can be compared with Unix times.
  const auto since = std::chrono::file_clock::to_sys(written).time_since_epoch();
  if (since.count() < 0) return std::nullopt;
  // Whole milliseconds; a time past the signed 64-bit range of milliseconds cannot come from
  // a nanosecond clock, so the cast cannot overflow.
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

std::vector<std::string> worlds_in_use(std::span<const std::pair<std::string, std::optional<std::int64_t>>> worlds,
                                       std::span<const std::int64_t> started) {
  std::vector<std::string> out;
  if (started.empty()) return out;
  if (started.size() == 1) {
    const std::pair<std::string, std::optional<std::int64_t>>* newest = nullptr;
    for (const auto& world : worlds) {
      if (!world.second || *world.second < started.front()) continue;
      // Strictly newer replaces: equal times keep the first in the given order.
      if (newest == nullptr || *world.second > *newest->second) newest = &world;
    }
    if (newest != nullptr) out.push_back(newest->first);
    return out;
  }
  // For starts 2000 and 1000 the threshold is 1000: a lock at 1000 counts, one at 999 does not.
  const std::int64_t earliest = *std::ranges::min_element(started);
  for (const auto& world : worlds) {
    if (world.second && *world.second >= earliest) out.push_back(world.first);
  }
  return out;
}

Result<void> refuse_if_open(const fs::path& game, std::string_view folder, std::span<const std::int64_t> started) {
  if (started.empty()) return {};
  auto saves = saves::saves_dir(game);
  if (!saves) return std::unexpected(ServiceError(saves.error()));
  std::vector<std::pair<std::string, std::optional<std::int64_t>>> worlds;
  std::error_code code;
  fs::directory_iterator it(*saves, code);
  // Without a saves folder there is no world to be open. Any other listing error is returned,
  // since the answer is then unknown.
  if (code == std::errc::no_such_file_or_directory) return {};
  if (code) return std::unexpected(ServiceError(WorldError::io(code)));
  for (const fs::directory_iterator end; it != end; it.increment(code)) {
    if (code) return std::unexpected(ServiceError(WorldError::io(code)));
    const auto status = it->symlink_status(code);
    if (code) return std::unexpected(ServiceError(WorldError::io(code)));
    // The status does not follow links, so a linked world folder is passed over like a plain file.
    if (!fs::is_directory(status)) continue;
    auto name = it->path().filename().string();
    if (!tervane_text::is_valid_utf8(name)) continue;
    worlds.emplace_back(std::move(name), lock_touched_ms(it->path()));
  }
  // A failed increment turns the iterator into the end one, which leaves the loop before its own
  // check; the error is caught here.
  if (code) return std::unexpected(ServiceError(WorldError::io(code)));
  for (const auto& open : worlds_in_use(worlds, started)) {
    if (open == folder) return std::unexpected(ServiceError::world_open(open));
  }
  return {};
}

}  // namespace tervane_core::worlds::in_use
