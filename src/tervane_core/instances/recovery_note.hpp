// RecoveryNote: one finding of the start-up recovery pass about a deletion, a snapshot restore,
// a staged new game or a game session left behind by a stopped program. The pass logs each note and shows it to the user.
//
//   for (const RecoveryNote& note : deletion::recover(layout, store)) log(note.message());
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tervane_core::instances {

struct RecoveryNote {
  // In the order the start-up pass declares its findings.
  enum class Kind : std::uint8_t {
    DeleteRolledBack,  // instance_id
    DeleteCompleted,   // instance_id
    ProfileMissing,    // instance_id
    DeleteConflict,    // instance_id, path (the quarantined profile)
    DeleteStuck,       // instance_id, path (the deletion folder), reason
    JournalUnusable,   // path (the deletion folder), reason
    PublishCompleted,  // instance_id
    PublishDiscarded,  // instance_id
    PublishStuck,      // instance_id, path (the staging folder), reason
    RestoreRolledBack,  // instance_id, snapshot, units
    RestoreStuck,       // path (the restore work folder), reason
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
  // Of an interrupted session: when its launch began, Unix seconds.
  std::uint64_t started = 0;

  // A sentence for the log and the start-up notice.
  std::string message() const;

  bool operator==(const RecoveryNote&) const = default;
};

}  // namespace tervane_core::instances
