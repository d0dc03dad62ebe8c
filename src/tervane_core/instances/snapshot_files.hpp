// Snapshots of a game's worlds and settings, and their journaled restore.
//
// A snapshot is "profiles/<id>/snapshots/snapshot-<time>[-<n>].zip": the manifest
// "snapshot.json" first, then the files of `saves` (or one world), `config`, "options.txt" and
// "servers.dat", Deflate level 6, every entry dated 1980-01-01 00:00:00, without ZIP64.
//
//   auto id = snapshot_files::create(root, "pack", game, SnapshotScope::full(), "before the end", now);
//   auto listed = snapshot_files::list(root, "pack");                 // newest first
//   auto units = snapshot_files::restore(root, "pack", *id, game);    // {"config", "saves/World"}
//
// A restore swaps whole units ("options.txt", "servers.dat", "config", "saves/<world>") so it
// can be undone at every point: the snapshot is staged in
// "state/operations/restore-<instance>-<snapshot>/new", the journal "restore.json" is written
// durably, each live unit moves to "old/" and each staged unit moves in; deleting the journal
// commits. `recover_interrupted` runs at start-up and rolls back whatever a stopped launcher
// left with a journal.
//
// Every function blocks and keeps no state; the caller holds the game's operation lease.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "tervane_core/instances/recovery_note.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::instances::snapshot_files {

class SnapshotError {
 public:
  enum class Kind : std::uint8_t {
    Io,                // "snapshot storage failed: {}"
    Archive,           // "snapshot archive error: {}"
    UnsafeName,        // "unsafe name {}"
    NotFound,          // "no snapshot or world {}"
    NothingToBackUp,   // "there is nothing to back up"
    NotASnapshot,      // "not a Tervanex snapshot"
    TooLarge,          // "snapshot is larger than the restore limit"
    RestoreUnsettled,  // "an earlier restore is unsettled at {}"
    RestoreFailed,     // "restore failed and could not be undone ({}); recovery data is kept at {}"
  };

  static SnapshotError io(std::string text, std::error_code code = {});
  static SnapshotError archive(std::string text);
  static SnapshotError unsafe_name(std::string_view name);
  static SnapshotError not_found(std::string_view name);
  static SnapshotError nothing_to_back_up();
  static SnapshotError not_a_snapshot();
  static SnapshotError too_large();
  static SnapshotError restore_unsettled(std::filesystem::path folder);
  static SnapshotError restore_failed(std::filesystem::path folder, std::string text);

  Kind kind() const noexcept { return kind_; }
  // The file-system error of `Io`, when there was one.
  std::error_code code() const noexcept { return code_; }
  // The work folder of `RestoreUnsettled` and `RestoreFailed`.
  const std::filesystem::path& folder() const noexcept { return folder_; }
  // The sentence the user reads.
  std::string message() const;

 private:
  SnapshotError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
  std::error_code code_{};
  std::filesystem::path folder_{};
};

// What a snapshot covers: the whole game state, or one world under `saves`.
struct SnapshotScope {
  std::optional<std::string> world{};  // none: the full scope

  static SnapshotScope full() { return {}; }
  static SnapshotScope of_world(std::string name) { return {std::move(name)}; }
  bool is_full() const noexcept { return !world.has_value(); }

  bool operator==(const SnapshotScope&) const = default;
};

// "snapshot.json": {"label":"...","created":T,"scope":{"kind":"full"}}.
struct Manifest {
  std::string label{};
  std::uint64_t created = 0;
  SnapshotScope scope{};

  bool operator==(const Manifest&) const = default;
};

struct SnapshotInfo {
  std::string id{};
  std::string label{};
  std::uint64_t created = 0;
  SnapshotScope scope{};
  std::uint64_t size = 0;

  bool operator==(const SnapshotInfo&) const = default;
};

// "restore.json" in a restore's work folder.
struct RestoreJournal {
  std::uint32_t schema = 1;
  std::string instance_id{};
  std::string snapshot{};
  std::vector<std::string> units{};
};

// One work folder found at start-up: the units rolled back (folder removed), or why it stays.
struct Interrupted {
  std::variant<std::vector<std::string>, std::string> outcome{};
  std::string instance_id{};  // empty when the journal was unreadable
  std::string snapshot{};
  std::filesystem::path folder{};
};

void json_read(tervane_json::Tag<SnapshotScope>, tervane_json::Reader& in, SnapshotScope& out);
void json_write(tervane_json::Writer& out, const SnapshotScope& scope);
tervane_json::Record<Manifest> json_record(tervane_json::Tag<Manifest>);
tervane_json::Record<RestoreJournal> json_record(tervane_json::Tag<RestoreJournal>);

// Journals of a greater schema come from a newer launcher and are left alone.
inline constexpr std::uint32_t restore_journal_schema = 1;
// Declared uncompressed content a restore accepts: 64 GiB.
inline constexpr std::uint64_t restore_limit = 68'719'476'736ull;
// Bytes of "snapshot.json" read at most.
inline constexpr std::size_t manifest_limit = 65'536;

// `<root>/profiles/<id>/snapshots`; the id must pass `is_safe_file_name`.
std::filesystem::path directory(const std::filesystem::path& root, std::string_view instance_id);

// Appends the regular files at `relative` inside `game` (itself or, for a folder, depth first
// in byte order of the names); links and special files are left out, a missing path adds
// nothing.
std::expected<void, SnapshotError> collect(const std::filesystem::path& game, const std::string& relative,
                                           std::vector<std::string>& files);

std::expected<std::string, SnapshotError> create(const std::filesystem::path& root, std::string_view instance_id,
                                                 const std::filesystem::path& game, const SnapshotScope& scope,
                                                 std::string_view label, std::uint64_t created);

// Newest first; zips without a readable manifest are left out.
std::expected<std::vector<SnapshotInfo>, SnapshotError> list(const std::filesystem::path& root,
                                                             std::string_view instance_id);

std::expected<void, SnapshotError> delete_snapshot(const std::filesystem::path& root, std::string_view instance_id,
                                                   std::string_view snapshot_id);

std::expected<Manifest, SnapshotError> read_manifest(const std::filesystem::path& snapshot_file);

// ---- restore ----

// Points of a restore where a test may act on the disk: "journal written", "unit held" (a
// live unit moved aside), "unit swapped" (after each unit), "swap done".
struct RestoreProbe {
  std::function<void(std::string_view point)> at{};
};

// Puts the snapshot's units back into `game`; returns the units in swap order.
std::expected<std::vector<std::string>, SnapshotError> restore(const std::filesystem::path& root,
                                                               std::string_view instance_id,
                                                               std::string_view snapshot_id,
                                                               const std::filesystem::path& game,
                                                               const RestoreProbe& probe = {});

// Undoes a swap in reverse unit order; the message names the unit that could not be undone.
std::expected<void, std::string> rollback(const std::filesystem::path& work, const std::filesystem::path& game,
                                          const std::vector<std::string>& units);

// `<root>/state/operations/restore-<instance>-<snapshot>`; both names must pass
// `is_safe_file_name`.
std::filesystem::path restore_dir(const std::filesystem::path& root, std::string_view instance_id,
                                  std::string_view snapshot_id);

// The unit a relative path belongs to: "options.txt", "servers.dat", "config" or
// "saves/<world>"; none for anything else.
std::optional<std::string> restore_unit(std::string_view relative);

// Whether anything is at `path`, a dangling link included.
bool present(const std::filesystem::path& path);

// Settles every restore work folder left behind, in path order. Run once at start-up,
// before any operation can start. A journal that names another restore than its folder, or
// leaves a held unit out, keeps the folder with a reason.
std::vector<Interrupted> recover_interrupted(const storage::Layout& layout);

// The start-up note of a record: `RestoreRolledBack` for undone units, `RestoreStuck` with
// the folder and the reason otherwise.
RecoveryNote recovery_note(const Interrupted& record);

}  // namespace tervane_core::instances::snapshot_files
