// The database half of the instance store: opening `launcher.db`, the one-time import of
// `library.json`, reading the library and saving it whole.
#include "tervane_core/storage/database.hpp"

#include <algorithm>
#include <limits>
#include <system_error>

#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/storage/persist.hpp"
#include "tervane_core/storage/sqlite.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/format.hpp"

namespace tervane_core::instances {
namespace {

namespace fs = std::filesystem;
using storage::Database;
using storage::SqliteError;

// Highest `library.json` schema this build imports.
constexpr std::uint32_t kLibraryDocumentSchema = 1;

constexpr std::string_view kSelectInstances =
    "SELECT id, name, game_version, loader, loader_version, favorite, created_at, last_played, "
    "play_seconds, installed, java_path, max_memory_mb, min_memory_mb, jvm_arguments, tuning, "
    "source_project, typeof(favorite), typeof(created_at), typeof(last_played), "
    "typeof(play_seconds), typeof(installed), typeof(max_memory_mb), typeof(min_memory_mb) "
    "FROM instances ORDER BY position";

constexpr std::string_view kOrphanDeletions =
    "DELETE FROM world_map_seeds WHERE instance NOT IN (SELECT id FROM instances);"
    "DELETE FROM world_map_links WHERE instance NOT IN (SELECT id FROM instances);"
    "DELETE FROM world_map_annotations WHERE instance NOT IN (SELECT id FROM instances);"
    "DELETE FROM game_settings_bindings WHERE instance NOT IN (SELECT id FROM instances);";

StoreError from_sqlite(const SqliteError& error) { return StoreError::database(error.message()); }

StoreError from_database(const storage::database::DatabaseError& error) {
  using Kind = storage::database::DatabaseError::Kind;
  switch (error.kind()) {
    case Kind::Newer: return StoreError::newer_schema(error.newer_version());
    case Kind::SetAside: return StoreError::io(IoError(std::make_error_code(std::errc::io_error), error.message()));
    case Kind::Sqlite: break;
  }
  return StoreError::database(error.message());
}

StoreError from_persist(const storage::persist::PersistError& error) {
  using Kind = storage::persist::PersistError::Kind;
  switch (error.kind()) {
    case Kind::Newer: return StoreError::newer_schema(error.schema());
    case Kind::Encode: return StoreError::encode(error.message());
    case Kind::Storage: break;
  }
  return StoreError::io(IoError(error.code(), error.message()));
}

std::int64_t capped(std::uint64_t value) {
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(value > max ? max : value);
}

std::uint64_t not_negative(std::int64_t value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

// A stored column that must hold an integer (or NULL where `nullable`).
StoreResult<void> expect_integer(const storage::Statement& row, int type_column, std::string_view name, bool nullable) {
  const std::string type = row.column_text(type_column);
  if (type == "integer" || (nullable && type == "null")) return {};
  return std::unexpected(StoreError::database(fmt::format("the stored {} is not a whole number", name)));
}

StoreResult<std::optional<std::uint32_t>> memory_column(const storage::Statement& row, int column,
                                                        std::string_view name) {
  if (row.column_is_null(column)) return std::nullopt;
  const std::int64_t value = row.column_int64(column);
  if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(StoreError::database(fmt::format("the stored {} {} is out of range", name, value)));
  }
  return static_cast<std::uint32_t>(value);
}

StoreResult<InstanceRecord> record_from_row(const storage::Statement& row) {
  struct Check {
    int type_column;
    std::string_view name;
    bool nullable;
  };
  for (const Check& check :
       {Check{16, "favorite", false}, Check{17, "created_at", false}, Check{18, "last_played", true},
        Check{19, "play_seconds", false}, Check{20, "installed", false}, Check{21, "max_memory_mb", true},
        Check{22, "min_memory_mb", true}}) {
    if (auto ok = expect_integer(row, check.type_column, check.name, check.nullable); !ok) {
      return std::unexpected(ok.error());
    }
  }

  InstanceRecord record;
  record.id = row.column_text(0);
  record.name = row.column_text(1);
  record.game_version = row.column_text(2);
  record.loader = loader_from_tag(row.column_text(3)).value_or(Loader::Vanilla);
  record.loader_version = row.column_optional_text(4);
  record.favorite = row.column_int64(5) != 0;
  record.created_at = not_negative(row.column_int64(6));
  if (auto played = row.column_optional_int64(7)) record.last_played = not_negative(*played);
  record.play_seconds = not_negative(row.column_int64(8));
  record.installed = row.column_int64(9) != 0;
  if (auto java = row.column_optional_text(10)) record.settings.java_path = fs::path(*java);

  auto max = memory_column(row, 11, "max_memory_mb");
  if (!max) return std::unexpected(max.error());
  auto min = memory_column(row, 12, "min_memory_mb");
  if (!min) return std::unexpected(min.error());
  record.settings.max_memory_mb = *max;
  record.settings.min_memory_mb = *min;

  // A damaged list or override set is not worth refusing the whole library for.
  if (auto args = tervane_json::read<std::vector<std::string>>(row.column_text(13))) {
    record.settings.jvm_arguments = std::move(*args);
  }
  if (auto tuning = row.column_optional_text(14)) {
    if (auto launch = tervane_json::read<settings::InstanceLaunch>(*tuning)) {
      record.settings.launch = std::move(*launch);
    }
  }
  record.source_project = row.column_optional_text(15);
  return record;
}

// The 17 values of one `instances` row, bound in table order.
StoreResult<void> insert_record(Database& db, std::size_t position, const InstanceRecord& record) {
  auto jvm = tervane_json::write_compact(record.settings.jvm_arguments);
  if (!jvm) return std::unexpected(StoreError::encode(jvm.error().message()));
  std::optional<std::string> tuning;
  if (record.settings.launch != settings::InstanceLaunch{}) {
    auto text = tervane_json::write_compact(record.settings.launch);
    if (!text) return std::unexpected(StoreError::encode(text.error().message()));
    tuning = std::move(*text);
  }
  std::optional<std::string> java;
  // The path's own bytes: a Java under a folder whose name is not UTF-8 must read back as itself.
  if (record.settings.java_path) java = record.settings.java_path->string();
  std::optional<std::int64_t> last_played;
  if (record.last_played) last_played = capped(*record.last_played);

  auto inserted =
      db.run("INSERT INTO instances VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17)",
             static_cast<std::int64_t>(position), record.id, record.name, record.game_version, json_tag(record.loader),
             record.loader_version, record.favorite, capped(record.created_at), last_played,
             capped(record.play_seconds), record.installed, java, record.settings.max_memory_mb,
             record.settings.min_memory_mb, *jvm, tuning, record.source_project);
  if (!inserted) return std::unexpected(from_sqlite(inserted.error()));
  return {};
}

// The database keys collections by name and members by collection and game: a second
// collection of a name, or a game listed twice in one, would fail the next save (for an
// import, every start). The first of each is kept.
void drop_repeated_collections(Index& index) {
  std::vector<Collection> kept;
  kept.reserve(index.collections.size());
  for (Collection& collection : index.collections) {
    const bool seen = std::any_of(kept.begin(), kept.end(),
                                  [&](const Collection& earlier) { return earlier.name == collection.name; });
    if (seen) continue;
    std::vector<std::string> members;
    members.reserve(collection.members.size());
    for (std::string& member : collection.members) {
      if (std::find(members.begin(), members.end(), member) == members.end()) members.push_back(std::move(member));
    }
    collection.members = std::move(members);
    kept.push_back(std::move(collection));
  }
  index.collections = std::move(kept);
}

}  // namespace

StoreResult<InstanceStore> InstanceStore::open(const storage::Layout& layout) {
  const fs::path& root = layout.root();
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return std::unexpected(StoreError::io(IoError::at(root, ec)));

  // Only a file SQLite calls damaged is set aside; a busy, full or read-only database fails the
  // open and stays where it is, so nothing the player had is given up for a passing fault.
  auto opened = storage::database::open_or_replace(layout.database());
  if (!opened) return std::unexpected(from_database(opened.error()));

  const bool rebuilt = opened->set_aside.has_value();
  InstanceStore store(std::move(layout), std::make_unique<Database>(std::move(opened->database)),
                      std::move(opened->set_aside), rebuilt);
  for (auto& preset : opened->presets_set_aside) store.presets_set_aside_.push_back(std::move(preset.name));
  if (auto loaded = store.load(); !loaded) return std::unexpected(loaded.error());
  return store;
}

StoreResult<void> InstanceStore::load() {
  auto version = connection_->user_version();
  if (!version) return std::unexpected(from_sqlite(version.error()));
  if (*version != 0) {
    auto index = read();
    if (!index) return std::unexpected(index.error());
    // A hand edit can store an id as a blob beside the same text: both read as one id, which
    // the save could never write twice, so no change of the library would be saved again.
    drop_duplicate_ids(*index);
    hold_back_unusable(*index);
    index_ = std::move(*index);
    return {};
  }

  // The first use of this database: bring over the older index once.
  const fs::path document = layout_.library_index();
  std::error_code ec;
  const bool present = fs::exists(fs::status(document, ec));
  Index imported;
  if (present) {
    auto loaded = storage::persist::load<Index>(document, kLibraryDocumentSchema);
    if (!loaded) return std::unexpected(from_persist(loaded.error()));
    if (loaded->recovery.set_aside) {
      rebuilt_ = true;
      if (!preserved_) preserved_ = loaded->recovery.moved_to;
    }
    imported = std::move(loaded->document);
    // The database keys games by id: a second record of an id would fail the save below, and
    // with it every start. The first one is kept, as a reader of the list would take it.
    drop_duplicate_ids(imported);
    drop_repeated_collections(imported);
    // Held back before the save below, which writes them into the database with the rest.
    hold_back_unusable(imported);
  }
  if (auto saved = save(imported); !saved) return saved;

  if (fs::exists(fs::symlink_status(document, ec)) && !rebuilt_) {
    fs::path target = document;
    target += ".imported";
    fs::rename(document, target, ec);
    if (ec) return std::unexpected(StoreError::io(IoError::at(document, ec)));
  }
  return {};
}

void InstanceStore::drop_duplicate_ids(Index& index) {
  std::vector<InstanceRecord> kept;
  kept.reserve(index.instances.size());
  for (InstanceRecord& record : index.instances) {
    const bool seen =
        std::any_of(kept.begin(), kept.end(), [&](const InstanceRecord& earlier) { return earlier.id == record.id; });
    if (!seen) {
      kept.push_back(std::move(record));
    } else if (std::find(duplicate_ids_.begin(), duplicate_ids_.end(), record.id) == duplicate_ids_.end()) {
      duplicate_ids_.push_back(record.id);
    }
  }
  index.instances = std::move(kept);
}

void InstanceStore::hold_back_unusable(Index& index) {
  std::vector<InstanceRecord> usable;
  usable.reserve(index.instances.size());
  for (InstanceRecord& record : index.instances) {
    if (auto ok = check_folder_names(record.id, record.game_version, record.loader_version); !ok) {
      held_back_.push_back({std::move(record), ok.error().message()});
    } else {
      usable.push_back(std::move(record));
    }
  }
  index.instances = std::move(usable);
}

StoreResult<Index> InstanceStore::read() const {
  Index index;
  auto rows = connection_->prepare(kSelectInstances);
  if (!rows) return std::unexpected(from_sqlite(rows.error()));
  while (true) {
    auto step = rows->step();
    if (!step) return std::unexpected(from_sqlite(step.error()));
    if (!*step) break;
    auto record = record_from_row(*rows);
    if (!record) return std::unexpected(record.error());
    index.instances.push_back(std::move(*record));
  }

  auto names = connection_->prepare("SELECT name FROM collections ORDER BY position");
  if (!names) return std::unexpected(from_sqlite(names.error()));
  while (true) {
    auto step = names->step();
    if (!step) return std::unexpected(from_sqlite(step.error()));
    if (!*step) break;
    index.collections.push_back(Collection{names->column_text(0), {}});
  }

  auto members =
      connection_->prepare("SELECT instance FROM collection_members WHERE collection = ?1 ORDER BY position");
  if (!members) return std::unexpected(from_sqlite(members.error()));
  for (Collection& collection : index.collections) {
    members->reset();
    if (auto bound = members->bind(1, collection.name); !bound) {
      return std::unexpected(from_sqlite(bound.error()));
    }
    while (true) {
      auto step = members->step();
      if (!step) return std::unexpected(from_sqlite(step.error()));
      if (!*step) break;
      collection.members.push_back(members->column_text(0));
    }
  }
  // A hand edit can store a name as a blob beside the same text, which the keys tell apart but
  // the library does not; the next save would fail on them.
  drop_repeated_collections(index);
  return index;
}

StoreResult<void> InstanceStore::save(Index index) {
  // The column holds what a restart reads back: a deletion journal, written from the record in
  // memory, knows its game again only by an equal creation time.
  for (InstanceRecord& record : index.instances)
    record.created_at = static_cast<std::uint64_t>(capped(record.created_at));
  Database& db = *connection_;
  // Rolled back by its destructor on every early return.
  auto tx = db.begin();
  if (!tx) return std::unexpected(from_sqlite(tx.error()));
  if (auto cleared = db.execute("DELETE FROM instances; DELETE FROM collections; DELETE FROM collection_members;");
      !cleared) {
    return std::unexpected(from_sqlite(cleared.error()));
  }
  for (std::size_t i = 0; i < index.instances.size(); ++i) {
    if (auto inserted = insert_record(db, i, index.instances[i]); !inserted) return inserted;
  }
  // Written back as they were read, so that holding a record back never deletes it.
  for (std::size_t k = 0; k < held_back_.size(); ++k) {
    if (auto inserted = insert_record(db, index.instances.size() + k, held_back_[k].record); !inserted) {
      return inserted;
    }
  }
  for (std::size_t j = 0; j < index.collections.size(); ++j) {
    const Collection& collection = index.collections[j];
    if (auto inserted =
            db.run("INSERT INTO collections VALUES (?1, ?2)", static_cast<std::int64_t>(j), collection.name);
        !inserted) {
      return std::unexpected(from_sqlite(inserted.error()));
    }
    for (std::size_t k = 0; k < collection.members.size(); ++k) {
      if (auto inserted = db.run("INSERT INTO collection_members VALUES (?1, ?2, ?3)", collection.name,
                                 static_cast<std::int64_t>(k), collection.members[k]);
          !inserted) {
        return std::unexpected(from_sqlite(inserted.error()));
      }
    }
  }
  if (auto orphans = db.execute(kOrphanDeletions); !orphans) {
    return std::unexpected(from_sqlite(orphans.error()));
  }
  if (auto version = db.set_user_version(storage::database::current_version); !version) {
    return std::unexpected(from_sqlite(version.error()));
  }
  if (auto committed = tx->commit(); !committed) return std::unexpected(from_sqlite(committed.error()));

  index_ = std::move(index);
  if (announce_) {
    if (announcer_) {
      announcer_->post(announce_);
    } else {
      announce_();
    }
  }
  return {};
}

}  // namespace tervane_core::instances
