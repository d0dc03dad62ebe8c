// Start-up recovery: the settle passes that finish or undo what an earlier run left unfinished
// in the data folder, run once by `LauncherService::open` before any service is built on the
// opened stores, and the notes they give for the user.
//
//   auto notes = startup_notes(layout, store, settings, log);   // never fails
//   for (const auto& note : notes) log_info("start-up recovery: {}", note.debug());
//
// Passes, in order: interrupted deletions, interrupted snapshot restores, staged new games,
// missing folders of games never played; then what the stores found while opening: a launcher
// database set aside, preset rows set aside by its migration, ids listed twice in the imported
// `library.json`, records held back; `settings.json` set aside; unreadable activity-log lines;
// last, the session markers of launches the launcher died in.
#pragma once

#include <string>
#include <vector>

#include "tervane_core/activity/activity_log.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/storage/recovery_note.hpp"

namespace tervane_core::launcher_service {

using storage::RecoveryNote;

// Blocks on file work; every failure becomes a note or is passed over.
std::vector<RecoveryNote> startup_notes(const storage::Layout& layout, const instances::InstanceStore& store,
                                        const settings::SettingsStore& settings, const activity::ActivityLog& log);

// Deletes what downloads of an earlier run left that nothing reads again: the folders of modpack
// installs under `downloads/` (named by their task's number) and the update packages under
// `updates/` (named "Tervanex-..."; the update loop installs a package as soon as it has it and
// remembers it only in memory). Anything else there stays, and no link is followed. Call it
// with the writer lock held and before this run can start a download.
void clear_leftover_downloads(const storage::Layout& layout);

// The sorted names of the folders under `profiles/` (UTF-8, not starting with ".") that are
// not the id of a game in the store; an unreadable `profiles/` gives none.
std::vector<std::string> profile_candidates(const storage::Layout& layout, const instances::InstanceStore& store);

}  // namespace tervane_core::launcher_service
