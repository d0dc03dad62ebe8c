// InstanceStore: the single owner of the game library and its tables in `launcher.db`.
//
// The whole library lives in memory as one `Index`. Every change copies the index, changes the
// copy and writes it whole in one transaction; memory is replaced only after the commit, so a
// failed change leaves memory and database as they were. On the first use of a database the
// older `library.json` is imported once and then renamed to `library.json.imported`.
//
// The store has no lock: after start-up it is reached only through `Instances::lock`
// (access.hpp), whose guard is held around single store steps, never around file work.
//
//   auto store = InstanceStore::open(root);             // start-up, once
//   store->publish_to([hub] { hub.bump(context::RevisionKind::Library); });
//   auto id = store->suggest_id("My Pack");              // "my-pack"
//   auto record = store->create({.name = "My Pack", .game_version = "1.21.1"}, clock::now());
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/store_error.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_runtime/announcer.hpp"

namespace tervane_core::storage {
class Database;
}

namespace tervane_core::instances {

// The request to create a game.
struct NewInstance {
  std::string name{};  // as typed; stored trimmed
  std::string game_version{};
  std::optional<std::string> loader_version{};
  Loader loader = Loader::Vanilla;
};

// A stored record whose id or versions cannot name the game's folders (a hand-edited or
// damaged database, an odd `library.json`). It is kept out of the library, so no path is ever
// built from it, but stays in the database untouched: every save writes it back after the
// library's own rows, and its id is not given to a new game.
struct HeldBackRecord {
  InstanceRecord record;
  // Why it was held back: "instance id \"../x\" cannot be used as a folder name".
  std::string reason;
};

// Ids made by `suggest_id` are cut to this many bytes before any "-N" suffix, so that the
// folders named after an id ("delete-<id>-<time>", "import-<id>", "copy-<id>") stay well
// within the file-name limit.
inline constexpr std::size_t max_id_base_bytes = 64;
// The longest id a new game may get: a base and a "-N" suffix. Longer ids of older libraries
// still load, and their folders are named in shortened form (see `storage::Layout`).
inline constexpr std::size_t max_id_bytes = max_id_base_bytes + 21;
// The longest name a game may get, in characters: longer than any catalogue's pack name, and
// short enough for every list and title that shows it.
inline constexpr std::size_t max_name_characters = 128;

class InstanceStore {
 public:
  // Opens the store on the data root: opens `launcher.db` (migrating it; a damaged file is set
  // aside and replaced), reads the library, or imports `library.json` into a database that the
  // store has never written.
  [[nodiscard]] static StoreResult<InstanceStore> open(const storage::Layout& layout);
  [[nodiscard]] static StoreResult<InstanceStore> open(const std::filesystem::path& root) {
    return open(storage::Layout(root));
  }

  InstanceStore(InstanceStore&&) noexcept;
  InstanceStore& operator=(InstanceStore&&) noexcept;
  InstanceStore(const InstanceStore&) = delete;
  InstanceStore& operator=(const InstanceStore&) = delete;
  ~InstanceStore();

  // Called after every committed save to raise the shared context's library change counter.
  // Behind `Instances` it runs once the store lock is released; a bare store calls it at once,
  // so it must not call back into the store.
  void publish_to(std::function<void()> announce);

  const storage::Layout& layout() const noexcept { return layout_; }
  // Views of the current library, valid until the next change; callers that let go of the
  // store lock keep copies instead.
  std::span<const InstanceRecord> instances() const noexcept { return index_.instances; }
  std::span<const Collection> collections() const noexcept { return index_.collections; }
  // 0 when read from the database; the document's number after an import.
  std::uint32_t schema() const noexcept { return index_.schema; }
  // The damaged database or `library.json` this open set aside, if any.
  const std::optional<std::filesystem::path>& preserved() const noexcept { return preserved_; }
  bool rebuilt() const noexcept { return rebuilt_; }
  // The stored records this open kept out of the library, in stored order; the start-up
  // recovery pass reports them.
  std::span<const HeldBackRecord> held_back() const noexcept { return held_back_; }
  // Ids that `library.json` listed more than once; only the first record of each was imported.
  std::span<const std::string> duplicate_ids() const noexcept { return duplicate_ids_; }
  // Names of the game-options presets whose stored text the database migration set aside
  // (kept in the table `game_settings_presets_broken`).
  std::span<const std::string> presets_set_aside() const noexcept { return presets_set_aside_; }

  // --- Lookups (no save) ---
  // Valid until the next change, like the views above.
  const InstanceRecord* get(std::string_view id) const noexcept;
  // The stored record with this id, one held back included: start-up recovery never throws
  // away the files of a record that still exists.
  const InstanceRecord* stored(std::string_view id) const noexcept;
  // The launch folders of a game; the record's id and versions must be plain components.
  storage::LaunchFolders directories(const InstanceRecord& record) const;
  // A free id for the display name: lower-case ASCII letters, digits and single hyphens, at
  // most `max_id_base_bytes` before a "-N" suffix. An id is taken by a record (one held back
  // included), by any entry of that name under `profiles`, by a staging folder, or by a
  // deletion still in progress.
  [[nodiscard]] StoreResult<std::string> suggest_id(std::string_view name) const;

  // --- Changes (each saves, also when nothing changed) ---
  [[nodiscard]] StoreResult<InstanceRecord> create(const NewInstance& request, std::uint64_t time);
  [[nodiscard]] StoreResult<InstanceRecord> create_as(std::string_view id, const NewInstance& request,
                                                      InstanceSettings settings, bool installed, std::uint64_t time);
  [[nodiscard]] StoreResult<void> rename(std::string_view id, std::string_view name);
  [[nodiscard]] StoreResult<InstanceRecord> remove(std::string_view id);
  [[nodiscard]] StoreResult<void> set_runtime(std::string_view id, std::string_view game_version, Loader loader,
                                              std::optional<std::string> loader_version);
  [[nodiscard]] StoreResult<void> set_favorite(std::string_view id, bool favorite);
  [[nodiscard]] StoreResult<void> mark_installed(std::string_view id, bool installed);
  [[nodiscard]] StoreResult<void> record_session(std::string_view id, std::uint64_t time, std::uint64_t seconds);
  [[nodiscard]] StoreResult<void> update_settings(std::string_view id, InstanceSettings settings);
  [[nodiscard]] StoreResult<void> set_source_project(std::string_view id, std::string project);

  [[nodiscard]] StoreResult<void> create_collection(std::string_view name);
  [[nodiscard]] StoreResult<void> delete_collection(std::string_view name);
  [[nodiscard]] StoreResult<void> rename_collection(std::string_view old_name, std::string_view new_name);
  [[nodiscard]] StoreResult<void> set_collections_of(std::string_view id, const std::vector<std::string>& names);

 private:
  friend class Instances;

  InstanceStore(storage::Layout layout, std::unique_ptr<storage::Database> connection,
                std::optional<std::filesystem::path> preserved, bool rebuilt);

  // database.cpp
  [[nodiscard]] StoreResult<void> load();
  [[nodiscard]] StoreResult<Index> read() const;
  [[nodiscard]] StoreResult<void> save(Index index);

  // Keeps the first record of every id of an imported index.
  void drop_duplicate_ids(Index& index);
  // Splits the usable records from those held back.
  void hold_back_unusable(Index& index);
  bool is_held_back(std::string_view id) const noexcept;
  // Index of the record with this id in the current list, or none.
  std::optional<std::size_t> position_of(std::string_view id) const noexcept;
  // Copies the index, lets `change` alter the record `id`, and saves.
  template <class Change>
  [[nodiscard]] StoreResult<void> change_record(std::string_view id, Change change);

  storage::Layout layout_;
  Index index_;
  std::optional<std::filesystem::path> preserved_;
  std::vector<HeldBackRecord> held_back_;
  std::vector<std::string> duplicate_ids_;
  std::vector<std::string> presets_set_aside_;
  std::unique_ptr<storage::Database> connection_;
  std::function<void()> announce_;
  // Set by `Instances`: saves are announced after the store lock is released.
  tervane_runtime::Announcer* announcer_ = nullptr;
  friend class Instances;
  bool rebuilt_ = false;
};

}  // namespace tervane_core::instances
