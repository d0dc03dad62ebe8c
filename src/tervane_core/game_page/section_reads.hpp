// What a game's page reads of the core, one call per section: the record with the launcher
// settings, the installed content, snapshots, history, disk use, game options and Java. Each
// runs on the calling thread (a worker of the UI's pool) and fails with the core's error.
//
//   auto page = game_page::page_record(service, "pack");     // record and settings, or the error
//   auto size = game_page::size(service, "pack");
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/content_tab.hpp"
#include "tervane_core/content/installed/items.hpp"
#include "tervane_core/content/model.hpp"
#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/game_settings/records.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/snapshot_files.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_core/worlds/screenshot_files.hpp"

namespace tervane_core::launcher_service {
class LauncherService;
}

namespace tervane_core::game_page {

struct PageRecord {
  instances::InstanceRecord record{};
  settings::LauncherSettings settings{};
};

[[nodiscard]] Result<PageRecord> page_record(launcher_service::LauncherService& service, std::string_view id);
// A rename or a settings change (its Java path and memory checked), answered with the saved
// record and the launcher settings.
[[nodiscard]] Result<PageRecord> rename(launcher_service::LauncherService& service, std::string_view id,
                                        std::string_view name);
[[nodiscard]] Result<PageRecord> save_settings(launcher_service::LauncherService& service, std::string_view id,
                                               instances::InstanceSettings settings);

// The installed files of one kind, unrecognised.
[[nodiscard]] Result<std::vector<content::installed::ContentItem>> content(launcher_service::LauncherService& service,
                                                                            std::string_view id,
                                                                            content::ProjectKind kind);
[[nodiscard]] Result<content::installed::ContentList> content_details(launcher_service::LauncherService& service,
                                                                      std::string_view id, content::ProjectKind kind,
                                                                      content::installed::CachePolicy policy);

// Snapshots, history and size refuse a game that is not in the store before any file work.
[[nodiscard]] Result<std::vector<instances::snapshot_files::SnapshotInfo>> snapshots(launcher_service::LauncherService& service,
                                                                     std::string_view id);
[[nodiscard]] Result<instances::HistoryRead> history(launcher_service::LauncherService& service, std::string_view id);
[[nodiscard]] Result<std::uint64_t> size(launcher_service::LauncherService& service, std::string_view id);

[[nodiscard]] Result<std::vector<diagnostics::problems::Problem>> problems(launcher_service::LauncherService& service,
                                                                          std::string_view id);
[[nodiscard]] Result<std::vector<worlds::ScreenshotInfo>> screenshots(launcher_service::LauncherService& service,
                                                                      std::string_view id);
// A screenshot's thumbnail as encoded picture bytes; `name` must be one plain file name.
[[nodiscard]] Result<std::vector<std::uint8_t>> screenshot_thumbnail(launcher_service::LauncherService& service,
                                                                     std::string_view id, std::string_view name);

[[nodiscard]] Result<game_settings::InstanceOptions> options(launcher_service::LauncherService& service,
                                                             std::string_view id);
[[nodiscard]] Result<java::installations::InstanceJava> java(launcher_service::LauncherService& service,
                                                             std::string_view id);

}  // namespace tervane_core::game_page
