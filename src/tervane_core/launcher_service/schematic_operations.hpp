// The schematic studio's operations on the launcher service that the worlds facade answers:
// the bundle's versions, the files a plug-in may show, checked changes of schematic files, the
// saved replacement schemes and the game's resource-source choices. Changes of files take the
// game's operation lease ("instance {:?} has an operation in progress" while it is held); the
// others check only that the game exists. Each blocks: call them from a worker.
//
//   auto versions = schematic_versions(service);   // [("1.21.4", 4189), ("1.20.1", 3465)]
//   auto files = schematic_files(service, id, "tervane.litematica", "schematics");
//   auto logged = schematic_apply(service, id, "tervane.litematica", "schematics/a.litematic",
//                                 bytes, read_info, "metadata", "name a");
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_core/worlds/schematic_ops/operations.hpp"
#include "tervane_core/worlds/schematic_ops/schemes.hpp"

namespace tervane_block_assets {
struct BlockNames;
}
namespace tervane_core::worlds::schematic_assets {
struct ModelPreview;
}

namespace tervane_core::launcher_service {

class LauncherService;

using worlds::schematic_ops::operations::FileInfo;
using worlds::schematic_ops::operations::SchematicLogEntry;
using worlds::schematic_ops::schemes::ReplaceSchemes;

// The game versions with block assets, newest data version first; "install failed: block asset
// index unreachable" while no service address is set.
Result<std::vector<std::pair<std::string, std::uint32_t>>> schematic_versions(LauncherService& service);

// Every file below `folder` of the game that the plug-in may read, relative with '/' separators.
Result<std::vector<std::string>> schematic_files(LauncherService& service, std::string_view id,
                                                 std::string_view plugin, std::string_view folder);
// One file the plug-in may read, whole, with its content description.
Result<tervane_plugin_api::plugin::FileRead> schematic_read(LauncherService& service, std::string_view id,
                                                            std::string_view plugin, std::string_view file);
Result<std::vector<SchematicLogEntry>> schematic_history(LauncherService& service, std::string_view id);
Result<std::vector<worlds::schematic_ops::operations::KeptBackup>> schematic_backups(LauncherService& service,
                                                                                     std::string_view id);
// The game's version text ("no instance ..." for an unknown game).
Result<std::string> schematic_game_version(LauncherService& service, std::string_view id);
// The block catalogue of `version`, and of the index version nearest `data_version` when that is another.
Result<worlds::SchematicCatalogs> schematic_catalogs(LauncherService& service, std::string_view version,
                                                     std::uint32_t data_version);
// The service's names of blocks, else the installed game's.
Result<tervane_block_assets::BlockNames> schematic_names(LauncherService& service, std::string_view id,
                                                         const tervane_transfer::CancellationToken& token);
// The stored thumbnail of `key`, else one drawn with `render` and stored.
Result<std::vector<std::uint8_t>> schematic_thumbnail(LauncherService& service, std::string_view id,
                                                      std::string_view plugin, std::string_view file,
                                                      std::string_view key, const worlds::RenderThumbnail& render,
                                                      const tervane_transfer::CancellationToken& token);
Result<SchematicLogEntry> schematic_restore(LauncherService& service, std::string_view id, std::string_view plugin,
                                            std::uint64_t entry, const tervane_transfer::CancellationToken& token);
Result<SchematicLogEntry> schematic_apply(LauncherService& service, std::string_view id, std::string_view plugin,
                                          std::string_view file, const std::vector<std::uint8_t>& bytes,
                                          const std::optional<FileInfo>& expected, std::string_view operation,
                                          std::string_view summary, const tervane_transfer::CancellationToken& token = {});
Result<std::vector<SchematicLogEntry>> schematic_remove(LauncherService& service, std::string_view id,
                                                        std::string_view plugin,
                                                        const std::vector<std::pair<std::string, FileInfo>>& files,
                                                        std::string_view operation, std::string_view summary,
                                                        const tervane_transfer::CancellationToken& token = {});
Result<SchematicLogEntry> schematic_restore_backup(LauncherService& service, std::string_view id,
                                                   std::string_view plugin, std::string_view backup,
                                                   const tervane_transfer::CancellationToken& token = {});
Result<ReplaceSchemes> schematic_schemes(LauncherService& service);
Result<ReplaceSchemes> schematic_schemes_save(LauncherService& service, ReplaceSchemes schemes);
Result<void> schematic_pack_add(LauncherService& service, std::string_view id, const std::filesystem::path& pack,
                                std::string_view folder);
Result<void> schematic_pack_remove(LauncherService& service, std::string_view id, const std::filesystem::path& pack);
Result<void> schematic_source_set(LauncherService& service, std::string_view id, std::string_view folder,
                                  const std::filesystem::path& source, bool on);
Result<bool> schematic_source_move(LauncherService& service, std::string_view id, const std::filesystem::path& a,
                                   const std::filesystem::path& b);

// The plug-in's model `file` of the game as a 3D preview, with the sources switched on for its
// folder (the worlds facade's `model_switched`).
Result<worlds::schematic_assets::ModelPreview> plugin_model(LauncherService& service, std::string_view id,
                                                            std::string_view plugin, std::string_view file);

}  // namespace tervane_core::launcher_service
