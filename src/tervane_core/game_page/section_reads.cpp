/*
 * Answers the sections of a game's page by forwarding each request to the part of the launcher
 * service that owns the data. Saves go through that owner first and then read the record again, so
 * the page shows what was stored and not what it sent. Errors are passed on unchanged, except that
 * an unreadable thumbnail file gets an error of its own. The functions share no state beyond the
 * service they are given.
 */
#include "tervane_core/game_page/section_reads.hpp"

#include <fstream>
#include <iterator>
#include <utility>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/launcher_service/diagnostics_operations.hpp"
#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/worlds/operations.hpp"

namespace tervane_core::game_page {

using launcher_service::LauncherService;

// The settings snapshot is taken only once the record is found, so an unknown game gives the
// store's error and no half-filled page.
Result<PageRecord> page_record(LauncherService& service, std::string_view id) {
  auto record = service.instances().record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  return PageRecord{.record = std::move(*record), .settings = service.settings()->snapshot()};
}

// A refused rename returns before the second read. That read can fail by itself, in which case the
// caller sees an error although the new name is already saved.
Result<PageRecord> rename(LauncherService& service, std::string_view id, std::string_view name) {
  if (auto renamed = service.instance_library().rename_instance(id, name); !renamed) {
    return std::unexpected(std::move(renamed.error()));
  }
  return page_record(service, id);
}

// The checks on memory and the Java path happen inside the update, so a refusal reaches the caller
// before the record is read again.
Result<PageRecord> save_settings(LauncherService& service, std::string_view id, instances::InstanceSettings settings) {
  if (auto saved = service.settings_operations().update_instance_settings(id, std::move(settings)); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  return page_record(service, id);
}

Result<std::vector<content::installed::ContentItem>> content(LauncherService& service, std::string_view id,
                                                             content::ProjectKind kind) {
  return service.content().content(id, kind);
}

Result<content::installed::ContentList> content_details(LauncherService& service, std::string_view id,
                                                        content::ProjectKind kind,
                                                        content::installed::CachePolicy policy) {
  return service.content().content_details(id, kind, policy);
}

Result<std::vector<instances::snapshot_files::SnapshotInfo>> snapshots(LauncherService& service, std::string_view id) {
  // The snapshot listing alone would answer an empty list for a game that is gone.
  auto record = service.instances().record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  // Lists under the id of the record just found, so the check and the listing speak of the same
  // game.
  return service.instance_library().snapshots(record->id);
}

Result<instances::HistoryRead> history(LauncherService& service, std::string_view id) {
  return service.diagnostics().history(id);
}

Result<std::uint64_t> size(LauncherService& service, std::string_view id) {
  return service.diagnostics().instance_size(id);
}

// The call needs its namespace: the bare name would find this function too.
Result<std::vector<diagnostics::problems::Problem>> problems(LauncherService& service, std::string_view id) {
  return launcher_service::problems(service, id);
}

Result<std::vector<worlds::ScreenshotInfo>> screenshots(LauncherService& service, std::string_view id) {
  return service.world_operations().screenshots(id);
}

// The service answers with the path of a thumbnail file, and the bytes are loaded here so the page
// needs no file access of its own.
Result<std::vector<std::uint8_t>> screenshot_thumbnail(LauncherService& service, std::string_view id,
                                                       std::string_view name) {
  auto path = service.world_operations().screenshot_thumbnail(id, name);
  if (!path) return std::unexpected(std::move(path.error()));
  std::ifstream in(*path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that did not open has its fail bit set without the end bit, and becomes an error here.
  // A file that opened but is empty gives an empty list.
  if (!in.good() && !in.eof()) return std::unexpected(ServiceError::io("the thumbnail could not be read"));
  return bytes;
}

Result<game_settings::InstanceOptions> options(LauncherService& service, std::string_view id) {
  return service.game_settings().game_options(id);
}

// The copy is spelled out because a string_view does not convert to std::string implicitly.
Result<java::installations::InstanceJava> java(LauncherService& service, std::string_view id) {
  return service.java()->instance_java(std::string(id));
}

}  // namespace tervane_core::game_page
