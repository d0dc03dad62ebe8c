// Worlds: the core facade for a game's worlds, servers, screenshots and world map, the one the
// game page, the map window and the launcher service call. It resolves a game id to its folders through the access
// registry, takes the lease each operation needs, runs the file work on the blocking pool,
// notes world changes in the game's history, and turns module errors into `ServiceError`.
//
//   Worlds worlds({.layout = layout, .instances = instances, .blocking = run_on_pool});
//   auto list = worlds.worlds(id);                        // no lease: runs beside the game
//   auto copy = worlds.copy_world(id, "Survival", std::nullopt);
//   auto status = worlds.server_status(id, "play.example.org");
//   auto tile = worlds.map_tile(id, request, token);      // TileReply or MapFailure
//
// Leases: world writes take the beside-games lease and are refused only for a world the running
// game has open; server edits take the exclusive lease (the game writes "servers.dat" itself);
// reads, pings, screenshots and the world map take none (the map's rows are serialised by the
// database). Every operation blocks; callers run it on a worker.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/worlds/map/store.hpp"
#include "tervane_core/worlds/map/tiles.hpp"
#include "tervane_core/worlds/multiplayer/ping.hpp"
#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_core/worlds/saves.hpp"
#include "tervane_core/worlds/schematic_assets/error.hpp"
#include "tervane_core/worlds/schematic_assets/index.hpp"
#include "tervane_core/worlds/schematic_ops/operations.hpp"
#include "tervane_core/worlds/schematic_ops/schemes.hpp"
#include "tervane_core/worlds/screenshot_files.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_block_assets {
class BlockCatalog;
struct BlockNames;
}
namespace tervane_core::activity {
class Tasks;
}
namespace tervane_core::network {
class Network;
}
namespace tervane_core::plugins {
class PluginHost;
}
namespace tervane_core::settings {
class SharedSettings;
}
namespace tervane_core::worlds::schematic_assets {
class BundleStore;
struct InstanceAssets;
struct ModelPreview;
struct PlannedAssets;
}

namespace tervane_core::worlds {

using multiplayer::ServerEntry;
using multiplayer::ServerStatus;

// The longest game version text a saved seed may carry, in bytes.
inline constexpr std::size_t map_version_limit = 64;

// Runs a job of file work and waits for it; a job that fails as a job gives `Io` with the
// failure's text. Without a runner jobs run on the calling thread.
using BlockingRunner = std::function<Result<void>(const std::function<void()>& job)>;

struct WorldsParts {
  storage::Layout layout;
  instances::Instances& instances;
  BlockingRunner blocking{};
  // The probe's deadline and DNS servers (tests point them at loopback peers).
  multiplayer::ping::ProbeOptions probe{};
  // The map plug-ins' host; without one every map tile is unavailable.
  std::shared_ptr<const plugins::PluginHost> plugins{};
  // "launcher.db", which holds the world map's annotations, seeds and Xaero links.
  std::filesystem::path database{};
  // Block assets: the network they are fetched through, the settings that say whether they may
  // be fetched, and the board their downloads show on. Without a network nothing is fetched.
  const network::Network* network = nullptr;
  std::shared_ptr<settings::SharedSettings> settings{};
  activity::Tasks* tasks = nullptr;
};

// Draws a schematic's thumbnail from its preview: PNG bytes, or why it cannot draw one. The
// studio hands its renderer in, so the core links no GPU code.
using RenderThumbnail =
    std::function<std::expected<std::vector<std::uint8_t>, std::string>(const schematic_assets::ModelPreview&)>;

// The catalogue of the version asked for, and of the version nearest the target data version
// when that is another one.
struct SchematicCatalogs {
  std::shared_ptr<const tervane_block_assets::BlockCatalog> requested;
  std::shared_ptr<const tervane_block_assets::BlockCatalog> nearest;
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

  // --- world map (map_operations.cpp) ---
  // One tile of a plug-in base map, from the game's files or the shared seed tiles. An unknown
  // game or plug-in is `Off`; a cancel of the caller's token ends the call with `Cancelled`.
  map::TileResult<map::TileReply> map_tile(std::string_view id, const map::TileRequest& request,
                                           map::CancellationToken token);
  // One overlay's objects (the request's layer) from the plug-in, reading under the game folder.
  map::TileResult<std::vector<map::MapObject>> map_objects(std::string_view id, std::string_view plugin,
                                                           const map::OverlayRequest& request,
                                                           map::CancellationToken token);
  // An object edit under the game's operation lease; a lease that cannot be had fails with
  // "map-edit-running".
  map::TileResult<void> map_apply(std::string_view id, std::string_view plugin, const map::ObjectEdit& edit);
  // The game's saves, then its Xaero server worlds, then its stored seeds.
  Result<std::vector<map::WorldMapContext>> map_contexts(std::string_view id);
  // A seed stored once keeps its first place among the game's seeds. A version text that is
  // empty or longer than `map_version_limit` bytes is refused ("plugin: invalid map version").
  Result<void> save_map_seed(std::string_view id, std::int64_t seed, std::string_view version);
  Result<std::vector<map::annotations::Annotation>> map_annotations(std::string_view id, const map::WorldId& world,
                                                                    const map::Dimension& dimension);
  // Inserts while the annotation's id is 0, else updates that row; the row id.
  Result<std::int64_t> put_map_annotation(std::string_view id, const map::annotations::Annotation& annotation);
  // Whether a row of the game was removed.
  Result<bool> remove_map_annotation(std::string_view id, std::int64_t annotation);
  // Links a save to one of the game's Xaero minimap folders, replacing an earlier link.
  Result<void> link_map_xaero(std::string_view id, std::string_view folder, std::string_view xaero_dir);
  // Empties the shared seed tiles and every game's file tiles; a linked cache folder is refused.
  Result<void> clear_map_cache();

  // --- block assets (bundle_operations.cpp) ---
  // The stored index, else the one fetched from the service (no task, no detail on failure).
  std::expected<schematic_assets::BundleIndex, schematic_assets::BundleUnreachable> bundle_index(
      const schematic_assets::BundleStore& store);
  // Makes one bundle file present; a download is a task on the board, cancellable there.
  std::expected<void, schematic_assets::BundleUnreachable> bundle_file(std::string_view label,
                                                                       const schematic_assets::BundleStore& store,
                                                                       const schematic_assets::BundleFile& file);
  // Whether the names file is present afterwards.
  bool names_file(const schematic_assets::BundleStore& store, const schematic_assets::BundleFile& file);
  // (version id, data version), newest data version first, index order among equals.
  Result<std::vector<std::pair<std::string, std::uint32_t>>> schematic_versions();
  Result<SchematicCatalogs> schematic_catalogs(std::string_view version, std::uint32_t target);

  // --- schematic previews and thumbnails (schematic_preview.cpp) ---
  // Calls taking a token check it between their steps and give `Cancelled` once it is set; a
  // blocking job already started runs to its end and its result is dropped.
  //
  // The schematic read through the plug-in's confined files, drawn with the game's block
  // assets: `switched` replaces the sources the switches file has on for the file's folder.
  // Fails only for an unknown game, a refused read ("plugin: ...") and a failed job; missing
  // assets are the plan's problem.
  Result<schematic_assets::ModelPreview> model_switched(std::string_view id, std::string_view plugin,
                                                        std::string_view file,
                                                        std::optional<std::vector<std::filesystem::path>> switched,
                                                        const tervane_transfer::CancellationToken& token = {});
  // The plan, the pack loaded for it and the index, for a game's sources and a data version.
  Result<schematic_assets::PlannedAssets> schematic_assets(const schematic_assets::InstanceAssets& assets,
                                                           std::optional<std::uint32_t> data_version,
                                                           const tervane_transfer::CancellationToken& token = {});
  // The service's names table, else the installed game's names; may be empty.
  Result<tervane_block_assets::BlockNames> schematic_names(std::string_view id,
                                                           const tervane_transfer::CancellationToken& token = {});
  // The stored thumbnail of `key` (1 to 128 hex digits) drawn with the sources on for the file,
  // else one drawn now and stored (a failed store is not reported).
  Result<std::vector<std::uint8_t>> schematic_thumbnail(std::string_view id, std::string_view plugin,
                                                        std::string_view file, std::string_view key,
                                                        const RenderThumbnail& render,
                                                        const tervane_transfer::CancellationToken& token = {});

  // --- schematic files (schematic_files.cpp) ---
  // Changes take the game's operation lease (refused while it is held or the game runs), write
  // only where the plug-in may write, keep a backup of what they replace and log one line each.
  // Their refusals and conflicts are `Plugin` ("plugin: map-edit-conflict").
  Result<schematic_ops::operations::SchematicLogEntry> schematic_apply(
      std::string_view id, std::string_view plugin, std::string_view file, const std::vector<std::uint8_t>& bytes,
      const std::optional<schematic_ops::operations::FileInfo>& expected, std::string_view operation,
      std::string_view summary, const tervane_transfer::CancellationToken& token = {});
  // The files in order; the first failure ends the call and what was removed before stays removed.
  Result<std::vector<schematic_ops::operations::SchematicLogEntry>> schematic_remove(
      std::string_view id, std::string_view plugin,
      const std::vector<std::pair<std::string, schematic_ops::operations::FileInfo>>& files,
      std::string_view operation, std::string_view summary, const tervane_transfer::CancellationToken& token = {});
  // Undoes the change logged on `line`.
  Result<schematic_ops::operations::SchematicLogEntry> schematic_restore(
      std::string_view id, std::string_view plugin, std::uint64_t line,
      const tervane_transfer::CancellationToken& token = {});
  // Puts a kept backup back over the file the log says it was taken from.
  Result<schematic_ops::operations::SchematicLogEntry> schematic_restore_backup(
      std::string_view id, std::string_view plugin, std::string_view backup,
      const tervane_transfer::CancellationToken& token = {});
  // One file below the plug-in's readable folders, whole, with its content description.
  Result<tervane_plugin_api::plugin::FileRead> schematic_read(std::string_view id, std::string_view plugin,
                                                              std::string_view file);
  Result<std::vector<schematic_ops::operations::SchematicLogEntry>> schematic_history(std::string_view id);
  Result<std::vector<schematic_ops::operations::KeptBackup>> schematic_backups(std::string_view id);
  Result<schematic_ops::schemes::ReplaceSchemes> schematic_schemes();
  // Merged into the stored schemes (see `schemes::save`); gives what is now stored.
  Result<schematic_ops::schemes::ReplaceSchemes> schematic_schemes_save(schematic_ops::schemes::ReplaceSchemes schemes);

  // --- the studio's resource sources (schematic_sources.cpp) ---
  // Records the pack (refused with "{} is not a resource pack"), puts it on top of a stored
  // order and switches it on for `folder`.
  Result<void> schematic_pack_add(std::string_view id, const std::filesystem::path& pack, std::string_view folder);
  // Drops the pack from the added packs, the switches, the order and the baked layers; every
  // step runs, the first failure is the answer.
  Result<void> schematic_pack_remove(std::string_view id, const std::filesystem::path& pack);
  Result<void> schematic_source_set(std::string_view id, std::string_view folder, const std::filesystem::path& source,
                                    bool on);
  // Exchanges two current sources and stores the whole order; false (nothing written) when
  // either is not a current source or both are the same.
  Result<bool> schematic_source_move(std::string_view id, const std::filesystem::path& a,
                                     const std::filesystem::path& b);

 private:
  bool downloads_on() const;
  template <class F>
  auto on_blocking_pool(F&& job) const -> Result<std::invoke_result_t<F&>>;
  // The game folder of a known game; `NoInstance` otherwise.
  Result<std::filesystem::path> game_folder(std::string_view id);
  // The manifest of a plug-in that may act now: "unknown plugin {}", "the plugin is off" or
  // "the plugin is off or failed" otherwise.
  Result<tervane_plugin_api::plugin::Manifest> granted(std::string_view plugin) const;
  // Steps shared by the schematic changes: record, grant, lease, then the job on the pool.
  template <class T>
  Result<T> schematic_change(
      std::string_view id, std::string_view plugin, const tervane_transfer::CancellationToken& token,
      const std::function<schematic_ops::operations::PluginResult<T>(
          const std::filesystem::path& game, const std::filesystem::path& ops,
          const tervane_plugin_api::plugin::Manifest& manifest)>& step);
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
