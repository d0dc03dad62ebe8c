// The game page's small file and network requests that change nothing in the game: a crash
// report with its analysis, one folder of the diagnostics list, a server's status, a screenshot
// on the clipboard and a log saved where the player chooses. Each runs its core step on the
// worker pool and hands the answer to the page on the UI thread; a page that has gone gets
// nothing (a saved log still says how it went).
//
//   files::ping_server(work, "pack", page, "play.example.org");
//
// UI thread only.
#pragma once

#include <QPointer>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tervane_ui/features/game/load.hpp"
#include "tervane_ui/runtime/task.hpp"

namespace tervane_ui::features::game::files {

// Where save panels open: HOME, else USERPROFILE, else the launcher's data folder.
std::filesystem::path save_folder(const GameWork& work);
// The name a save panel proposes for a log: the file's own, without a ".gz" ending.
std::string suggested_log_name(std::string_view file);

void open_crash(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                const std::string& file);
void open_folder(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                 const std::string& folder);
void ping_server(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                 const std::string& address);
// The bytes go to the clipboard as JPEG when they start FF D8, else as PNG. Bytes that do not read
// as that picture are not copied: the failure toast says so with this detail.
inline constexpr std::string_view unreadable_screenshot_text = "the picture could not be read";
void copy_screenshot(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                     const std::string& file);
// The toast of a saved log: "logs-saved", or "logs-export-failed" with the reason. A task that
// was cut off counts as failed too: the player chose a file and must learn it was not written.
void tell_export(const tervane_core::Result<void>& written, const std::filesystem::path& path);
// The latest log ("latest-log.txt") or the named crash report, asked where to first.
void export_log(const GameWork& work, const std::string& id, const std::optional<std::string>& crash);

// The modpack export form on the game's files; a submitted form asks where to save the pack and
// exports it as a locked write. Files that cannot be read post "instance-export-unavailable".
void open_export(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                 QWidget* window);
// The new-game form in change mode on the game's present version and loader; a confirmed
// change runs `ChangeRuntime`, its snapshot key `CreateSnapshotNow`. Nothing opens before the
// page has its record.
void open_runtime_change(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                         QWidget* window);
// The world archive picker: the first chosen file is imported; cancelling does nothing.
void import_world(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                  QWidget* window);

}  // namespace tervane_ui::features::game::files
