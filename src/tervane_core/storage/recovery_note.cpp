/*
 * Turns one recovery note into text in two forms: message gives a sentence for the user, debug a
 * struct-like line for the log. Both switch on the kind and pick the fields that belong to it, so
 * a new kind needs a case in each. Paths go through display, and ids, names and list entries
 * through quoted; the log line is put together by a small builder whose calls are chained.
 */
#include "tervane_core/storage/recovery_note.hpp"

#include <string_view>

#include <fmt/format.h>

#include "tervane_core/display.hpp"

namespace tervane_core::storage {
namespace {

// Puts the entries in brackets with a comma between them, so the entries a and b become ["a", "b"]
// and an empty list becomes [].
std::string listed(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += quoted(texts[i]);
  }
  return out + "]";
}

// Builds "Kind { a: 1, b: \"x\" }" field by field.
class Debug {
 public:
  explicit Debug(std::string_view kind) : out_(kind) {}
  Debug& text(std::string_view name, std::string_view value) { return field(name, quoted(value)); }
  Debug& path(std::string_view name, const std::filesystem::path& value) { return field(name, quoted(display(value))); }
  Debug& list(std::string_view name, const std::vector<std::string>& value) { return field(name, listed(value)); }
  Debug& number(std::string_view name, std::uint64_t value) { return field(name, std::to_string(value)); }
  // The closing brace is added only if a field opened one, so a builder without fields gives the
  // bare kind. The result is a new string and outlives the temporary builder at the head of the
  // chain.
  std::string done() const { return first_ ? out_ : out_ + " }"; }

 private:
  Debug& field(std::string_view name, const std::string& value) {
    // The first field opens the brace, later ones add a comma. For example,
    // Debug("ActivityLogSkipped") with number("count", 3) holds "ActivityLogSkipped { count: 3",
    // and done adds " }".
    out_ += first_ ? " { " : ", ";
    first_ = false;
    out_ += name;
    out_ += ": ";
    out_ += value;
    return *this;
  }
  std::string out_;
  bool first_ = true;
};

}  // namespace

std::string RecoveryNote::message() const {
  const std::string id = quoted(instance_id);
  const std::string where = display(path);
  // There is no default case, so a compiler that checks switches over enums can point out a kind
  // without a sentence.
  switch (kind) {
    case Kind::DeleteRolledBack: return fmt::format("the interrupted deletion of instance {} was undone", id);
    case Kind::DeleteCompleted: return fmt::format("the interrupted deletion of instance {} was finished", id);
    case Kind::ProfileMissing: return fmt::format("the folder of instance {} is missing", id);
    case Kind::DeleteConflict:
      return fmt::format("instance {} has both its folder and a held copy at {}; nothing was changed", id, where);
    case Kind::DeleteStuck:
      return fmt::format("the deletion of instance {} at {} could not be settled: {}", id, where, reason);
    case Kind::JournalUnusable: return fmt::format("the deletion journal at {} cannot be used: {}", where, reason);
    case Kind::LibraryRecovered:
      // Without candidates the sentence ends early; otherwise it would close with an empty [].
      if (candidates.empty()) {
        return fmt::format("the launcher database could not be opened and was kept at {}; a new one was started",
                           where);
      }
      return fmt::format(
          "the launcher database could not be opened and was kept at {}; a new one was started, and these "
          "folders under profiles are not in it: {}",
          where, listed(candidates));
    // Here reason is not a cause but the place inside the database where the text is kept, so it
    // stands before the path.
    case Kind::PresetSetAside:
      return fmt::format("the game-options preset {} could not be read and was set aside; its text is kept in {} of {}",
                         quoted(preset), reason, where);
    case Kind::DuplicateRecord:
      return fmt::format("instance {} is listed more than once in {}; only the first was imported", id, where);
    case Kind::RecordHeldBack: return fmt::format("instance {} is kept out of the library: {}", id, reason);
    case Kind::SettingsRecovered:
      return fmt::format("settings.json could not be read and was kept at {}; default settings are in use", where);
    // Only a count of 1 takes the singular; 0 or 5 would give "0 lines" or "5 lines".
    case Kind::ActivityLogSkipped:
      return count == 1 ? std::string("1 line of the activity log could not be read and was skipped")
                        : fmt::format("{} lines of the activity log could not be read and were skipped", count);
    case Kind::PublishCompleted: return fmt::format("the new instance {} was put in place", id);
    case Kind::PublishDiscarded: return fmt::format("the unfinished new instance {} was discarded", id);
    case Kind::PublishStuck:
      return fmt::format("the new instance {} at {} could not be put in place: {}", id, where, reason);
    case Kind::RestoreRolledBack:
      return fmt::format("the interrupted restore of snapshot {} into instance {} was undone", quoted(snapshot), id);
    case Kind::RestoreStuck:
      return fmt::format("the interrupted snapshot restore at {} could not be settled: {}", where, reason);
    // The start time is not part of the sentence; only debug gives it.
    case Kind::SessionInterrupted: return fmt::format("instance {} was running when the launcher stopped", id);
    case Kind::SessionMarkerUnusable: return fmt::format("the session marker at {} cannot be used: {}", where, reason);
  }
  // Reached only when kind holds a value outside the enumerators, since each case above returns.
  return {};
}

// The kind names are written out as strings, so renaming an enumerator does not change the log
// text by itself.
std::string RecoveryNote::debug() const {
  switch (kind) {
    case Kind::DeleteRolledBack: return Debug("DeleteRolledBack").text("instance_id", instance_id).done();
    case Kind::DeleteCompleted: return Debug("DeleteCompleted").text("instance_id", instance_id).done();
    case Kind::ProfileMissing: return Debug("ProfileMissing").text("instance_id", instance_id).done();
    case Kind::DeleteConflict:
      return Debug("DeleteConflict").text("instance_id", instance_id).path("path", path).done();
    case Kind::DeleteStuck:
      return Debug("DeleteStuck").text("instance_id", instance_id).path("path", path).text("reason", reason).done();
    case Kind::JournalUnusable: return Debug("JournalUnusable").path("path", path).text("reason", reason).done();
    // The path is labelled preserved here and in SettingsRecovered, since it names where the old
    // file was kept and not where a problem lies.
    case Kind::LibraryRecovered:
      return Debug("LibraryRecovered").path("preserved", path).list("candidates", candidates).done();
    case Kind::PresetSetAside:
      return Debug("PresetSetAside").text("preset", preset).path("path", path).text("reason", reason).done();
    case Kind::DuplicateRecord:
      return Debug("DuplicateRecord").text("instance_id", instance_id).path("path", path).done();
    case Kind::RecordHeldBack:
      return Debug("RecordHeldBack").text("instance_id", instance_id).text("reason", reason).done();
    case Kind::SettingsRecovered: return Debug("SettingsRecovered").path("preserved", path).done();
    case Kind::ActivityLogSkipped: return Debug("ActivityLogSkipped").number("count", count).done();
    case Kind::PublishCompleted: return Debug("PublishCompleted").text("instance_id", instance_id).done();
    case Kind::PublishDiscarded: return Debug("PublishDiscarded").text("instance_id", instance_id).done();
    case Kind::PublishStuck:
      return Debug("PublishStuck").text("instance_id", instance_id).path("path", path).text("reason", reason).done();
    // The units that were put back appear only here; message names just the snapshot and the
    // instance.
    case Kind::RestoreRolledBack:
      return Debug("RestoreRolledBack")
          .text("instance_id", instance_id)
          .text("snapshot", snapshot)
          .list("units", units)
          .done();
    case Kind::RestoreStuck: return Debug("RestoreStuck").path("path", path).text("reason", reason).done();
    case Kind::SessionInterrupted:
      return Debug("SessionInterrupted").text("instance_id", instance_id).number("started", started).done();
    case Kind::SessionMarkerUnusable:
      return Debug("SessionMarkerUnusable").path("path", path).text("reason", reason).done();
  }
  return {};
}

}  // namespace tervane_core::storage
