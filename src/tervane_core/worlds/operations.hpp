// Worlds: the core facade for a game's worlds, servers and screenshots, the one the game page
// and the launcher service call. It resolves a game id to its folders through the access
// registry, takes the lease each operation needs, runs the file work on the blocking pool,
// notes world changes in the game's history, and turns module errors into `ServiceError`.
//
//   Worlds worlds({.layout = layout, .instances = instances, .blocking = run_on_pool});
//   auto list = worlds.worlds(id);                        // no lease: runs beside the game
//   auto copy = worlds.copy_world(id, "Survival", std::nullopt);
//   auto status = worlds.server_status(id, "play.example.org");
//
// Leases: world writes take the beside-games lease and are refused only for a world the running
// game has open; server edits take the exclusive lease (the game writes "servers.dat" itself);
// reads, pings and screenshots take none. Every operation blocks; callers run it on a worker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/worlds/multiplayer/ping.hpp"
#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_core/worlds/saves.hpp"
#include "tervane_core/worlds/screenshot_files.hpp"

namespace tervane_core::worlds {

using multiplayer::ServerEntry;
using multiplayer::ServerStatus;

// Runs a job of file work and waits for it; a job that fails as a job gives `Io` with the
// failure's text. Without a runner jobs run on the calling thread.
using BlockingRunner = std::function<Result<void>(const std::function<void()>& job)>;

struct WorldsParts {
  storage::Layout layout;
  instances::Instances& instances;
  BlockingRunner blocking{};
  // The probe's deadline and DNS servers (tests point them at loopback peers).
  multiplayer::ping::ProbeOptions probe{};
};

class Worlds {
 public:
  explicit Worlds(WorldsParts parts) : parts_(std::move(parts)) {}

  // The game's lease taken beside its running games; with a world, refused with "the running
  // game has world {} open" when a running game has it open.
  Result<instances::InstanceLease> beside_games(std::string_view id, std::optional<std::string_view> world);

  // --- worlds ---
  Result<std::vector<WorldInfo>> worlds(std::string_view id);
  Result<void> delete_world(std::string_view id, std::string_view folder);
  // Gives the new world's folder name ("<folder> copy" and a free number when none is given).
  Result<std::string> copy_world(std::string_view id, std::string_view folder, std::optional<std::string> new_name);
  Result<std::string> import_world(std::string_view id, const std::filesystem::path& archive);
  Result<void> export_world(std::string_view id, std::string_view folder, const std::filesystem::path& destination);

  // --- servers (servers.cpp) ---
  Result<std::vector<ServerEntry>> servers(std::string_view id);
  Result<void> add_server(std::string_view id, const ServerEntry& entry);
  Result<void> update_server(std::string_view id, std::size_t position, const ServerEntry& expected,
                             const ServerEntry& entry);
  Result<void> remove_server(std::string_view id, std::size_t position, const ServerEntry& expected);
  Result<void> move_server(std::string_view id, std::size_t position, const ServerEntry& expected,
                           std::size_t new_position);
  // Pings the address with the protocol of the game's version, within the probe's deadline.
  Result<ServerStatus> server_status(std::string_view id, std::string_view address);

  // --- screenshots (screenshots.cpp) ---
  Result<std::vector<ScreenshotInfo>> screenshots(std::string_view id);
  Result<std::vector<std::uint8_t>> screenshot_bytes(std::string_view id, std::string_view name);
  Result<void> delete_screenshot(std::string_view id, std::string_view name);
  // At most two thumbnails are made at a time in the whole process.
  Result<std::filesystem::path> screenshot_thumbnail(std::string_view id, std::string_view name);

 private:
  template <class F>
  auto on_blocking_pool(F&& job) const -> Result<std::invoke_result_t<F&>>;
  // The game folder of a known game; `NoInstance` otherwise.
  Result<std::filesystem::path> game_folder(std::string_view id);
  Result<void> edit_servers(
      std::string_view id,
      const std::function<std::expected<void, multiplayer::ServerError>(const std::filesystem::path&)>& edit);

  WorldsParts parts_;
};

template <class F>
auto Worlds::on_blocking_pool(F&& job) const -> Result<std::invoke_result_t<F&>> {
  using Value = std::invoke_result_t<F&>;
  if (!parts_.blocking) return Result<Value>(std::in_place, job());
  std::optional<Value> out;
  if (auto ran = parts_.blocking([&] { out.emplace(job()); }); !ran) return std::unexpected(std::move(ran.error()));
  if (!out) return std::unexpected(ServiceError::io("the blocking job gave no result"));
  return Result<Value>(std::in_place, std::move(*out));
}

}  // namespace tervane_core::worlds
