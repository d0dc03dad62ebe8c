/*
 * Turns a start-up recovery note into one English sentence for the user. The kind picks the
 * wording, and only the fields that wording needs are put in, so whoever builds a note must fill
 * those fields for its kind.
 */
#include "tervane_core/instances/recovery_note.hpp"

#include <fmt/format.h>

#include "tervane_core/display.hpp"

namespace tervane_core::instances {

std::string RecoveryNote::message() const {
  // Both are prepared before the switch, even for kinds that leave them unset; such a value simply
  // stays out of the sentence.
  const std::string id = quoted(instance_id);
  const std::string where = display(path);
  switch (kind) {
    case Kind::DeleteRolledBack:
      return fmt::format("the interrupted deletion of instance {} was undone", id);
    case Kind::DeleteCompleted:
      return fmt::format("the interrupted deletion of instance {} was finished", id);
    case Kind::ProfileMissing:
      return fmt::format("the folder of instance {} is missing", id);
    // Nothing is moved in a conflict, so the sentence gives the held copy's path for the user to
    // settle it by hand.
    case Kind::DeleteConflict:
      return fmt::format("instance {} has both its folder and a held copy at {}; nothing was changed", id,
                         where);
    case Kind::DeleteStuck:
      return fmt::format("the deletion of instance {} at {} could not be settled: {}", id, where, reason);
    case Kind::JournalUnusable:
      return fmt::format("the deletion journal at {} cannot be used: {}", where, reason);
    case Kind::PublishCompleted:
      return fmt::format("the new instance {} was put in place", id);
    case Kind::PublishDiscarded:
      return fmt::format("the unfinished new instance {} was discarded", id);
    case Kind::PublishStuck:
      return fmt::format("the new instance {} at {} could not be put in place: {}", id, where, reason);
    case Kind::RestoreRolledBack:
      return fmt::format("the interrupted restore of snapshot {} into instance {} was undone", quoted(snapshot), id);
    // Names the work folder, not the instance: snapshot_files::recovery_note fills only path and
    // reason for this kind, as an unreadable journal yields no id.
    case Kind::RestoreStuck:
      return fmt::format("the interrupted snapshot restore at {} could not be settled: {}", where, reason);
    case Kind::SessionInterrupted:
      return fmt::format("the game session of instance {} started at {} was interrupted", id, started);
    case Kind::SessionMarkerUnusable:
      return fmt::format("the session marker at {} cannot be used: {}", where, reason);
  }
  return {};
}

}  // namespace tervane_core::instances
