// Deletion: removing a game's record and its profile folder as one step across a crash.
//
// A journal naming the game is written first, the profile folder is then moved aside into
// quarantine, the caller removes the record, and only then is the quarantined folder erased:
//
//   auto deletion = Deletion::begin(layout, record, clock::now());      // under the game's lease
//   if (auto moved = deletion->quarantine(); !moved) { std::move(*deletion).discard(); return ...; }
//   if (auto removed = instances.lock()->remove(id); !removed) { std::move(*deletion).rollback(); return ...; }
//   std::move(*deletion).finish();                                      // a failure: next start finishes it
//
// At start-up `deletion::recover` reads every journal left behind and finishes or rolls back
// each deletion according to what exists on disk and in the store.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/io_error.hpp"
#include "tervane_core/instances/recovery_note.hpp"
#include "tervane_core/storage/layout.hpp"

namespace tervane_core::instances {

class InstanceStore;

// The journal "delete.json": schema 1, the whole record as the deletion began, and the start
// time (also the last part of the folder name).
struct DeletionJournal {
  std::uint32_t schema = 1;
  InstanceRecord record{};
  std::uint64_t created = 0;
};
tervane_json::Record<DeletionJournal> json_record(tervane_json::Tag<DeletionJournal>);

// Journals of schema 2 and above are refused.
inline constexpr std::uint32_t deletion_journal_schema = 1;

class Deletion {
 public:
  // Creates `state/operations/delete-<id>-<started>` exclusively and writes the journal.
  [[nodiscard]] static std::expected<Deletion, IoError> begin(const storage::Layout& layout,
                                                              const InstanceRecord& record, std::uint64_t started);

  Deletion(Deletion&&) noexcept = default;
  Deletion& operator=(Deletion&&) noexcept = default;
  Deletion(const Deletion&) = delete;
  Deletion& operator=(const Deletion&) = delete;

  const std::filesystem::path& folder() const noexcept { return folder_; }
  bool moved() const noexcept { return moved_; }

  // Moves `profiles/<id>` into the deletion folder. A missing profile folder is no failure.
  [[nodiscard]] std::expected<void, IoError> quarantine();
  // Erases the quarantined folder, then the deletion folder.
  [[nodiscard]] std::expected<void, IoError> finish() &&;
  // Moves the profile folder back (when it was moved) and removes the deletion folder.
  [[nodiscard]] std::expected<void, IoError> rollback() &&;
  // Removes the deletion folder; failures are ignored. For a quarantine that failed.
  void discard() &&;

 private:
  Deletion(std::filesystem::path folder, std::filesystem::path profile)
      : folder_(std::move(folder)), profile_(std::move(profile)) {}

  std::filesystem::path folder_;
  std::filesystem::path profile_;
  bool moved_ = false;
};

namespace deletion {

// True while a deletion folder `delete-<id>-<digits>` exists for this id: the id is not free
// for a new game until that deletion is settled.
bool pending(const storage::Layout& layout, std::string_view id);

// Settles every deletion folder left behind, in path order. Run once at start-up, before
// staged operations are settled and before any operation can run.
std::vector<RecoveryNote> recover(const InstanceStore& store);

}  // namespace deletion

}  // namespace tervane_core::instances
