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
#include "tervane_core/worlds/schematic_ops/operations.hpp"
#include "tervane_core/worlds/schematic_ops/schemes.hpp"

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
Result<SchematicLogEntry> schematic_apply(LauncherService& service, std::string_view id, std::string_view plugin,
                                          std::string_view file, const std::vector<std::uint8_t>& bytes,
                                          const std::optional<FileInfo>& expected, std::string_view operation,
                                          std::string_view summary);
Result<std::vector<SchematicLogEntry>> schematic_remove(LauncherService& service, std::string_view id,
                                                        std::string_view plugin,
                                                        const std::vector<std::pair<std::string, FileInfo>>& files,
                                                        std::string_view operation, std::string_view summary);
Result<SchematicLogEntry> schematic_restore_backup(LauncherService& service, std::string_view id,
                                                   std::string_view plugin, std::string_view backup);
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
