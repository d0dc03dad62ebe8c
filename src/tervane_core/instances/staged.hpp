// Staged: the staging folder in which a new game made from files (a copy, an import, a
// restored backup, a modpack) is built before it is published into `profiles/<id>/game`.
//
// The folder `state/operations/<kind>-<id>` claims the new id; "staged.ok" inside it marks the
// game folder complete. Each step leaves a distinct trace, so `staged::recover` can finish or
// undo a publication that a stopped program left half-way.
//
//   auto staged = [&] { auto store = instances.lock(); return Staged::claim(*store, "copy", name); }();
//   copy_game(source, staged->game_dir(), worlds, token);     // no store lock held
//   staged->mark_ready();
//   { auto store = instances.lock(); store->create_as(staged->id(), ...); }
//   if (!staged->publish(layout)) { /* remove the record */ std::move(*staged).discard(); }
//
// A handle is not discarded by its destructor: what happens to a folder after a failure
// depends on whether its record exists, which only the operation knows.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/io_error.hpp"
#include "tervane_core/instances/recovery_note.hpp"
#include "tervane_core/instances/store_error.hpp"
#include "tervane_core/storage/layout.hpp"

namespace tervane_core::instances {

class InstanceStore;

class Staged {
 public:
  // Picks a free id for `name` and creates the staging folder exclusively. `kind` is "copy"
  // or "import". Call it while holding the store lock.
  [[nodiscard]] static StoreResult<Staged> claim(const InstanceStore& store, std::string_view kind,
                                                 std::string_view name);

  Staged(Staged&&) noexcept = default;
  Staged& operator=(Staged&&) noexcept = default;
  Staged(const Staged&) = delete;
  Staged& operator=(const Staged&) = delete;

  const std::string& id() const noexcept { return id_; }
  const std::filesystem::path& folder() const noexcept { return folder_; }
  // Where the operation builds the game folder.
  std::filesystem::path game_dir() const { return folder_ / "game"; }

  // Writes the empty marker "staged.ok".
  [[nodiscard]] std::expected<void, IoError> mark_ready() const;
  // Moves the game folder to `profiles/<id>/game` in one rename and removes the staging
  // folder. On failure the staging folder stays.
  [[nodiscard]] std::expected<void, IoError> publish(const storage::Layout& layout) const;
  // Removes the staging folder and everything in it; failures are ignored.
  void discard() &&;

 private:
  Staged(std::filesystem::path folder, std::string id) : folder_(std::move(folder)), id_(std::move(id)) {}

  std::filesystem::path folder_;
  std::string id_;
};

namespace staged {

// `<root>/state/operations/<kind>-<id>`.
std::filesystem::path folder(const InstanceStore& store, std::string_view kind, std::string_view id);

// True while a staging folder of either kind exists for the plain id.
bool holds(const storage::Layout& layout, std::string_view id);

// Settles the staging folders a stopped program left behind: publishes what was recorded,
// removes the rest. Run once at start-up, before any operation can run.
std::vector<RecoveryNote> recover(const InstanceStore& store);

}  // namespace staged

}  // namespace tervane_core::instances
