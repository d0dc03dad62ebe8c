/*
 * Gives a game's deletion a folder of its own under the operations directory, holding
 * `delete.json` and, once moved, the game's files as `profile`. `begin` makes the folder and
 * journal, `quarantine` renames the profile into it, and `finish`, `rollback` or `discard` ends
 * the work. After a stop, `recover` passes each leftover folder to `settle_folder`, which compares
 * the journal with the store and the disk. A stored record with the journal's id and creation time
 * means the deletion is undone; without one it is completed.
 */
#include "tervane_core/instances/deletion.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/instances/plain_id.hpp"
#include "tervane_core/storage/persist.hpp"
#include "tervane_io/quiet.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances {

using tervane_json::ObjectOnly;
using tervane_json::Record;
using tervane_json::Tag;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kJournal = "delete.json";

// Only the schema, read before the rest so that a newer journal is reported as newer even
// when its record no longer reads as ours.
struct JournalHead {
  std::uint32_t schema = 0;
};

// Reads the same text as the full journal, so keys it does not list, `record` and `created`, must
// not make it fail.
Record<JournalHead> json_record(Tag<JournalHead>) {
  return Record<JournalHead>("struct Journal", ObjectOnly).field("schema", &JournalHead::schema);
}

// `remove_all` reports no error for a path that does not exist, so erasing a profile that was
// never moved succeeds.
std::expected<void, IoError> erase(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return std::unexpected(IoError::at(path, ec));
  return {};
}

std::expected<void, IoError> move_folder(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  // `profiles` itself may have gone since the folder was moved out of it.
  fs::create_directories(to.parent_path(), ec);
  if (ec) return std::unexpected(IoError::at(to.parent_path(), ec));
  fs::rename(from, to, ec);
  if (ec) return std::unexpected(IoError::at(from, ec));
  return {};
}

IoError io_error_of(const storage::persist::PersistError& error) { return IoError(error.code(), error.message()); }

// "delete-<id>-<digits>" for exactly this id.
bool names_deletion_of(std::string_view name, std::string_view id) {
  if (!name.starts_with("delete-")) return false;
  // 7 is the length of "delete-".
  name.remove_prefix(7);
  if (!name.starts_with(id)) return false;
  name.remove_prefix(id.size());
  if (!name.starts_with('-')) return false;
  name.remove_prefix(1);
  // The digits keep ids apart that begin alike: "delete-g-2-77" leaves "2-77" for the id "g",
  // which is refused, and "77" for "g-2". The empty check is needed because `all_of` accepts an
  // empty range.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The id stays empty because the journal gave none that can be used; the folder path tells the
// user where to look.
RecoveryNote unusable(const fs::path& folder, std::string reason) {
  return {RecoveryNote::Kind::JournalUnusable, {}, folder, std::move(reason)};
}

// Turns the outcome of one file step into the note of its case, or `DeleteStuck`.
RecoveryNote settle(const std::expected<void, IoError>& outcome, RecoveryNote::Kind kind, const std::string& id,
                    const fs::path& folder) {
  if (!outcome) return {RecoveryNote::Kind::DeleteStuck, id, folder, outcome.error().message()};
  return {kind, id, {}, {}};
}

// Returns no note when there is nothing to tell the user. The checks run from the journal to its
// id, then the store, then the disk, and a folder whose journal fails a check is left as it is.
std::optional<RecoveryNote> settle_folder(const fs::path& folder, const InstanceStore& store) {
  const fs::path journal_path = folder / kJournal;
  const fs::path quarantined = folder / "profile";

  auto text = storage::persist::read_text(journal_path);
  // The read went well but there is no journal file. `begin` writes the journal before anything
  // moves, so without a `profile` entry the folder holds no game files and can go. With one,
  // nothing says whose files they are, so they are kept.
  if (text && !*text) {
    if (!tervane_io::quiet::entry_exists(quarantined)) {
      tervane_io::quiet::remove_all(folder);
      return std::nullopt;
    }
    return unusable(folder,
                    IoError::at(journal_path, std::make_error_code(std::errc::no_such_file_or_directory)).message());
  }
  if (!text) return unusable(folder, text.error().message());

  if (auto head = tervane_json::read<JournalHead>(**text); head && head->schema > deletion_journal_schema) {
    return unusable(folder, fmt::format("schema {} is newer", head->schema));
  }
  auto journal = tervane_json::read<DeletionJournal>(**text);
  if (!journal) return unusable(folder, journal.error().message());
  if (journal->schema > deletion_journal_schema) {
    return unusable(folder, fmt::format("schema {} is newer", journal->schema));
  }
  const std::string& id = journal->record.id;
  // The id becomes part of a path below; one like "../up" would lead out of the profiles
  // directory.
  if (!is_plain_id(id)) return unusable(folder, "instance id is not a plain name");

  // A record of the same id made after this deletion began is another game: this deletion
  // removed its own record, and its files must not come back under the new one.
  const InstanceRecord* stored = store.stored(id);
  if (stored == nullptr || stored->created_at != journal->record.created_at) {
    return settle(erase(folder), RecoveryNote::Kind::DeleteCompleted, id, folder);
  }

  const fs::path profile = store.layout().profile(id);
  // Four cases follow. Only in place: stopped before the move, no note. Neither: the profile is
  // missing. Both: a conflict, nothing touched. Only quarantined: moved back.
  const bool held = tervane_io::quiet::entry_exists(quarantined);
  const bool in_place = tervane_io::quiet::entry_exists(profile);
  if (!held) {
    tervane_io::quiet::remove_all(folder);
    if (in_place) return std::nullopt;
    return RecoveryNote{RecoveryNote::Kind::ProfileMissing, id, {}, {}};
  }
  if (in_place) return RecoveryNote{RecoveryNote::Kind::DeleteConflict, id, quarantined, {}};
  // The erase runs only after the move succeeded, as until then the folder holds the game's files.
  // If the erase fails, a later run finds nothing quarantined and clears the rest.
  auto restored = move_folder(quarantined, profile);
  if (restored) restored = erase(folder);
  return settle(restored, RecoveryNote::Kind::DeleteRolledBack, id, folder);
}

}  // namespace

// The order of the fields is the order of the keys in the written file.
Record<DeletionJournal> json_record(Tag<DeletionJournal>) {
  return Record<DeletionJournal>("struct Journal", ObjectOnly)
      .field("schema", &DeletionJournal::schema)
      .field("record", &DeletionJournal::record)
      .field("created", &DeletionJournal::created);
}

std::expected<Deletion, IoError> Deletion::begin(const storage::Layout& layout, const InstanceRecord& record,
                                                 std::uint64_t started) {
  if (!storage::is_plain_component(record.id)) {
    return std::unexpected(
        IoError::invalid_input(fmt::format("instance id {} cannot be used as a folder name", quoted(record.id))));
  }
  std::error_code ec;
  fs::create_directories(layout.operations(), ec);
  if (ec) return std::unexpected(IoError::at(layout.operations(), ec));
  fs::path folder = layout.deletion(record.id, started);
  // `create_directory` returns false without an error when the directory is already there. That is
  // turned into `file_exists`, so two deletions with the same id and start time cannot share a
  // folder.
  if (!fs::create_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::file_exists);
  if (ec) return std::unexpected(IoError::at(folder, ec));

  // The journal takes a copy, so the change to its settings below does not reach the caller's
  // record.
  DeletionJournal journal{deletion_journal_schema, record, started};
  // Recovery reads only the id and the creation time back; a Java path that is not UTF-8 would
  // otherwise fail the journal, and with it every deletion of the game.
  journal.record.settings = with_text_paths(std::move(journal.record.settings));
  auto text = tervane_json::write_pretty(journal);
  if (!text) {
    tervane_io::quiet::remove_all(folder);
    return std::unexpected(IoError::invalid_input(text.error().message()));
  }
  // Written beside as "delete.json.tmp" and renamed: a journal is whole or absent.
  if (auto written = storage::persist::write_text(folder / kJournal, *text); !written) {
    tervane_io::quiet::remove_all(folder);
    return std::unexpected(io_error_of(written.error()));
  }
  return Deletion(std::move(folder), layout.profile(record.id));
}

// One rename moves the whole folder, so there is no half-moved profile to recover. When there is
// nothing to move, `moved_` stays false and `rollback` skips the move back.
std::expected<void, IoError> Deletion::quarantine() {
  std::error_code ec;
  fs::rename(profile_, folder_ / "profile", ec);
  if (ec == std::errc::no_such_file_or_directory) return {};
  if (ec) return std::unexpected(IoError::at(profile_, ec));
  moved_ = true;
  return {};
}

// The profile goes before the journal. If the erase stops halfway, the journal still names the
// game and `recover` can complete the deletion; files left without a journal would be reported as
// unusable.
std::expected<void, IoError> Deletion::finish() && {
  if (auto erased = erase(folder_ / "profile"); !erased) return erased;
  return erase(folder_);
}

// A failed move returns before the erase, because the folder then still holds the game's files.
// `recover` can try again from the same journal.
std::expected<void, IoError> Deletion::rollback() && {
  if (moved_) {
    if (auto back = move_folder(folder_ / "profile", profile_); !back) return back;
    moved_ = false;
  }
  return erase(folder_);
}

// This would erase a quarantined profile too, so it must not follow a `quarantine` that moved one.
void Deletion::discard() && { tervane_io::quiet::remove_all(folder_); }

namespace deletion {

bool pending(const storage::Layout& layout, std::string_view id) {
  // The id as the layout writes it into the folder name (shortened when very long).
  const std::string written = layout.deletion(id, 0).filename().native();
  // For the id "g" the name is "delete-g-0", 10 characters; taking off 7 for "delete-" and 2 for
  // "-0" leaves "g".
  const std::string_view key = std::string_view(written).substr(7, written.size() - 7 - 2);
  std::error_code ec;
  fs::directory_iterator entries(layout.operations(), ec);
  if (ec) return false;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().native();
    // A folder counts under either spelling, the shortened key or the id in full. For an id that
    // is not shortened the two are equal.
    if (names_deletion_of(name, key) || names_deletion_of(name, id)) return true;
  }
  return false;
}

// Gathers the folders first and settles them afterwards, because settling removes entries from the
// directory being listed. Sorting makes the order of the notes independent of the listing order.
std::vector<RecoveryNote> recover(const InstanceStore& store) {
  std::vector<fs::path> folders;
  std::error_code ec;
  fs::directory_iterator entries(store.layout().operations(), ec);
  if (ec) return {};
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code type_ec;
    if (!it->is_directory(type_ec) || type_ec) continue;
    // The name serves only as a filter and need not be UTF-8; the id comes from the journal. Other
    // folders in this directory are passed over.
    if (!tervane_text::lossy_utf8(it->path().filename().native()).starts_with("delete-")) continue;
    folders.push_back(it->path());
  }
  std::sort(folders.begin(), folders.end());

  std::vector<RecoveryNote> notes;
  for (const fs::path& folder : folders) {
    if (auto note = settle_folder(folder, store)) notes.push_back(std::move(*note));
  }
  return notes;
}

}  // namespace deletion
}  // namespace tervane_core::instances
