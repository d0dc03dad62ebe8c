/*
 * Connects the `Worlds` facade to the screenshot functions. Each method first resolves the
 * instance id to folders and returns that error unchanged if it fails, then runs the file work on
 * the blocking pool and flattens the nested result into one `Result`. Thumbnails also pass through
 * a shared semaphore first.
 */
#include "tervane_core/worlds/screenshots.hpp"

#include "tervane_core/lifted.hpp"
#include "tervane_core/worlds/operations.hpp"

namespace tervane_core::worlds {

namespace fs = std::filesystem;

tervane_runtime::Semaphore screenshots::THUMBNAILS(2);

Result<std::vector<ScreenshotInfo>> Worlds::screenshots(std::string_view id) {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  return flattened(on_blocking_pool([&] { return screenshot_files::scan(*game); }));
}

Result<std::vector<std::uint8_t>> Worlds::screenshot_bytes(std::string_view id, std::string_view name) {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  return flattened(on_blocking_pool([&] { return screenshot_files::read(*game, name); }));
}

Result<void> Worlds::delete_screenshot(std::string_view id, std::string_view name) {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  return flattened(on_blocking_pool([&] { return screenshot_files::remove(*game, name); }));
}

Result<fs::path> Worlds::screenshot_thumbnail(std::string_view id, std::string_view name) {
  // The record is needed here because both the game folder and the thumbnail folder are derived
  // from its id.
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  const fs::path game = parts_.layout.game(record->id);
  const fs::path thumbnails = parts_.layout.thumbnails(record->id);
  // Acquired before the work goes to the blocking pool, so a call waiting for its turn has not yet
  // queued any work there.
  auto permit = screenshots::THUMBNAILS.acquire();
  if (!permit) return std::unexpected(ServiceError::io("the thumbnail queue is closed"));
  // The permit is held until the blocking work has ended.
  return flattened(on_blocking_pool([&] { return screenshot_files::thumbnail(game, thumbnails, name); }));
}

}  // namespace tervane_core::worlds
