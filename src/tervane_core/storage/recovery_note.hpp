// RecoveryNote: one finding of the start-up recovery passes that the user should hear about:
// work an earlier run left unfinished and that was completed, rolled back or could not be
// settled, and stored documents or records that were set aside or kept out of use.
//
//   for (const RecoveryNote& note : service->recovery_notes()) log.info("start-up recovery: {}", note.debug());
//
// The kinds are declared in the order the passes report them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tervane_core::storage {

struct RecoveryNote {
  enum class Kind : std::uint8_t {
    DeleteRolledBack,       // instance_id
    DeleteCompleted,        // instance_id
    ProfileMissing,         // instance_id
    DeleteConflict,         // instance_id, path (the held copy of the game folder)
    DeleteStuck,            // instance_id, path (the deletion folder), reason
    JournalUnusable,        // path (the deletion folder), reason
    LibraryRecovered,       // path (where the database was preserved), candidates
    PresetSetAside,         // preset (its name), path (the database), reason (where its text is kept)
    DuplicateRecord,        // instance_id, path (the imported index, kept)
    RecordHeldBack,         // instance_id, reason
    SettingsRecovered,      // path (where settings.json was preserved)
    ActivityLogSkipped,     // count
    PublishCompleted,       // instance_id
    PublishDiscarded,       // instance_id
    PublishStuck,           // instance_id, path (the staging folder), reason
    RestoreRolledBack,      // instance_id, snapshot, units
    RestoreStuck,           // path (the restore work folder), reason
    SessionInterrupted,     // instance_id, started
    SessionMarkerUnusable,  // path (the marker file), reason
  };

  Kind kind{};
  std::string instance_id{};
  std::filesystem::path path{};
  std::string reason{};
  // Of a snapshot restore: the snapshot id and the units put back as they were.
  std::string snapshot{};
  std::vector<std::string> units{};
  // Folders under `profiles` that the rebuilt library does not know.
  std::vector<std::string> candidates{};
  std::string preset{};
  std::size_t count = 0;
  std::uint64_t started = 0;

  // A sentence for the start-up notice.
  std::string message() const;
  // One line for the log: `DeleteStuck { instance_id: "a", path: "/x", reason: "..." }`.
  std::string debug() const;

  bool operator==(const RecoveryNote&) const = default;
};

}  // namespace tervane_core::storage
