// Fuzz target of the game library as stored: `launcher.db`, the older `library.json` it imports
// once, and a game's `history.jsonl`, any of which a crash, a full disk or a hand edit can leave
// in any state. The first byte chooses, modulo five, what the rest is:
//   0  the bytes of `launcher.db` (bit 7: a "launcher.db.broken" of an earlier start is there);
//   1  byte patches (two bytes of offset, one of value) over a real library's `launcher.db`
//      (bit 7 as above);
//   2  rows of `instances`, `collections` and `collection_members` and the schema version,
//      written into a new database through bound parameters;
//   3  the text of `library.json` beside a data folder without a database;
//   4  the text of `profiles/g/history.jsonl`.
// The data folder holds the folders of the games "g" and "other" and a file beside it.
//
// What holds: opening never crashes; it either fails with a message, leaving the database in
// place (byte for byte when it is of a newer schema or fails unmigrated), or opens with every
// stored record (held back when its texts cannot name folders, each with a reason), or sets a
// damaged file aside under the first free ".broken" name with its bytes unchanged and opens
// empty. A library that opens saves and reopens equal. Nothing under `profiles`, nor beside the
// data folder, changes. An imported `library.json` gives its records (the first of each id) and
// collections, and is kept as "library.json.imported". The history reads every line that is an
// event, in order, each written back reads equal, and an append keeps the old bytes and reads
// back last, whatever the file ended in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/storage/database.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/storage/persist.hpp"
#include "tervane_core/storage/sqlite.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets::library_store_fuzz_parts {

namespace fs = std::filesystem;
namespace database = tervane_core::storage::database;
using Files = tervane_testkit::FileTree;
using tervane_core::instances::ChangeEvent;
using tervane_core::instances::ChangeKind;
using tervane_core::instances::Collection;
using tervane_core::instances::HeldBackRecord;
using tervane_core::instances::HistoryEvent;
using tervane_core::instances::HistoryLog;
using tervane_core::instances::Index;
using tervane_core::instances::InstanceRecord;
using tervane_core::instances::InstanceStore;
using tervane_core::instances::SessionEvent;
using tervane_core::instances::StoreError;
using tervane_core::storage::Database;
using tervane_core::storage::Layout;

// The line of a broken promise goes to stderr, so a crash report says which one.
void check(bool condition, int line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "broken promise at line %d\n", line);
  std::abort();
}

const Files game_files = {
    {"g/game/options.txt", "g options"},
    {"g/game/saves/World/level.dat", "g world"},
    {"other/game/options.txt", "other options"},
    {"other/history.jsonl", "{\"event\":\"change\",\"at\":1,\"kind\":\"repaired\",\"subject\":\"x\"}\n"}};
constexpr std::string_view older_broken = "an older damaged database\n";

std::string database_of(const fs::path& root, bool with_records) {
  auto opened = InstanceStore::open(root);
  check(opened.has_value());
  if (with_records) {
    InstanceStore& store = *opened;
    check(store.create_as("g", {.name = "G", .game_version = "1.21.1"}, {}, true, 1700000000).has_value());
    check(store
              .create_as("other",
                         {.name = "Other",
                          .game_version = "1.20.1",
                          .loader_version = "0.16.10",
                          .loader = tervane_core::instances::Loader::Fabric},
                         {.max_memory_mb = 4096, .min_memory_mb = 1024, .jvm_arguments = {"-Xss2m"}}, false, 1)
              .has_value());
    check(store.set_favorite("g", true).has_value());
    check(store.record_session("g", 1700000100, 600).has_value());
    check(store.create_collection("Favourites").has_value());
    check(store.set_collections_of("g", {"Favourites"}).has_value());
  }
  return tervane_testkit::file_contents(Layout(root).database());
}

struct Scene {
  tervane_testkit::TempDir dir{"tervane-library-store-fuzz"};
  fs::path root = dir.path() / "data";
  Layout layout{root};
  fs::path beside = dir.path() / "beside.txt";
  // A new library's database, and one with two games and a collection.
  std::string empty_database = database_of(dir.path() / "made-empty", false);
  std::string full_database = database_of(dir.path() / "made-full", true);

  Scene() {
    std::error_code ec;
    fs::remove_all(dir.path() / "made-empty", ec);
    fs::remove_all(dir.path() / "made-full", ec);
    check(!empty_database.empty() && !full_database.empty());
  }
};

Scene& scene() {
  static Scene made;
  return made;
}

void reset(Scene& s) {
  std::error_code ec;
  fs::remove_all(s.root, ec);
  tervane_testkit::lay_out(s.layout.profiles(), game_files);
  tervane_testkit::write_file(s.beside, "left alone\n");
}

// Nothing the store owns no part of has changed: the games' folders, the file beside.
void check_untouched(const Scene& s, const Files& profiles) {
  check(tervane_testkit::tree_snapshot(s.layout.profiles()) == profiles);
  check(tervane_testkit::file_contents(s.beside) == "left alone\n");
  const auto outside = std::distance(fs::directory_iterator(s.dir.path()), fs::directory_iterator());
  check(outside == 2);
}

void check_message(const StoreError& error) {
  check(!error.message().empty() && tervane_text::is_valid_utf8(error.message()));
}

// The usable records name folders inside their places; the held ones say why they are held.
void check_records(const InstanceStore& store) {
  for (const InstanceRecord& record : store.instances()) {
    check(
        tervane_core::instances::check_folder_names(record.id, record.game_version, record.loader_version).has_value());
    const fs::path profile = store.layout().profile(record.id);
    check(profile.parent_path() == store.layout().profiles());
    check(profile.filename() != "." && profile.filename() != "..");
  }
  for (const HeldBackRecord& held : store.held_back()) {
    check(!held.reason.empty() && tervane_text::is_valid_utf8(held.reason));
  }
}

struct Library {
  std::vector<InstanceRecord> instances;
  std::vector<InstanceRecord> held;
  std::vector<std::string> reasons;
  std::vector<Collection> collections;
  bool operator==(const Library&) const = default;
};

Library library_of(const InstanceStore& store) {
  Library library;
  library.instances.assign(store.instances().begin(), store.instances().end());
  for (const HeldBackRecord& held : store.held_back()) {
    library.held.push_back(held.record);
    library.reasons.push_back(held.reason);
  }
  library.collections.assign(store.collections().begin(), store.collections().end());
  return library;
}

// A save of what opened (two, adding and dropping a collection) reopens equal.
void check_round_trip(const Scene& s, InstanceStore store) {
  const Library before = library_of(store);
  std::string name = "fuzz saved";
  while (std::any_of(before.collections.begin(), before.collections.end(),
                     [&](const Collection& collection) { return collection.name == name; })) {
    name += "+";
  }
  const auto added = store.create_collection(name);
  if (!added) {
    // Damage in pages that only a write reaches shows at the first save; it fails cleanly and
    // changes nothing. Any other failure is a save that cannot write what it read.
    // So does a second record of an id, which a hand edit can store as a blob beside the text,
    // and a table whose stored definition was damaged into more or fewer columns.
    const std::string& message = added.error().message();
    std::fprintf(stderr, "save failed: %s\n", message.c_str());
    check(added.error().is(StoreError::Kind::Database));
    std::vector<std::string> ids;
    for (const auto* records : {&before.instances, &before.held}) {
      for (const InstanceRecord& record : *records) ids.push_back(record.id);
    }
    std::sort(ids.begin(), ids.end());
    const bool repeated_id = std::adjacent_find(ids.begin(), ids.end()) != ids.end();
    check(message.find("malformed") != std::string::npos || message.find("not a database") != std::string::npos ||
          message.find("values were supplied") != std::string::npos ||
          (repeated_id && message.find("instances.id") != std::string::npos));
    check(library_of(store) == before);
    return;
  }
  check(store.delete_collection(name).has_value());
  check(library_of(store) == before);
  { const InstanceStore closed = std::move(store); }
  auto again = InstanceStore::open(s.layout);
  check(again.has_value());
  if (!again) return;
  const InstanceStore& reopened = *again;
  check(!reopened.preserved() && !reopened.rebuilt());
  check(library_of(reopened) == before);
}

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
  fs::path named = file;
  named += suffix;
  return named;
}

// ---- launcher.db: its bytes ----

void open_database_file(Scene& s, std::string_view bytes, bool broken_before) {
  const fs::path db = s.layout.database();
  tervane_testkit::write_file(db, bytes);
  if (broken_before) tervane_testkit::write_file(with_suffix(db, ".broken"), older_broken);
  const fs::path free_name = with_suffix(db, broken_before ? ".broken.1" : ".broken");
  const Files profiles = tervane_testkit::tree_snapshot(s.layout.profiles());

  auto opened = InstanceStore::open(s.layout);
  check_untouched(s, profiles);
  if (broken_before) check(tervane_testkit::file_contents(with_suffix(db, ".broken")) == older_broken);
  if (!opened) {
    check_message(opened.error());
    check(fs::exists(db) && !fs::exists(free_name));
    if (opened.error().is(StoreError::Kind::NewerSchema)) check(tervane_testkit::file_contents(db) == bytes);
    return;
  }
  InstanceStore& store = *opened;
  if (const auto& moved = store.preserved()) {
    check(*moved == free_name && store.rebuilt());
    check(tervane_testkit::file_contents(*moved) == bytes);
    check(store.instances().empty() && store.held_back().empty() && store.collections().empty());
  } else {
    check(!store.rebuilt() && !fs::exists(free_name));
  }
  check_records(store);
  check_round_trip(s, std::move(store));
}

void open_patched(Scene& s, std::span<const std::uint8_t> patches, bool broken_before) {
  std::string bytes = s.full_database;
  for (std::size_t i = 0; i + 3 <= patches.size(); i += 3) {
    const std::size_t offset = (std::size_t{patches[i]} << 8 | patches[i + 1]) % bytes.size();
    bytes[offset] = static_cast<char>(patches[i + 2]);
  }
  open_database_file(s, bytes, broken_before);
}

// ---- launcher.db: rows written through SQL ----

class Input {
 public:
  explicit Input(std::span<const std::uint8_t> data) : data_(data) {}
  std::uint8_t byte() { return at_ < data_.size() ? data_[at_++] : 0; }
  std::string bytes(std::size_t count) {
    std::string taken;
    while (taken.size() < count && at_ < data_.size()) taken.push_back(static_cast<char>(data_[at_++]));
    return taken;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
};

// Binds parameter `index` to the value the input chooses: the column's usual value, NULL, a
// whole number, text, a real or a blob. A usual value "#n" is the whole number n.
void bind_value(tervane_core::storage::Statement& statement, int index, Input& in, const std::string& usual) {
  const auto bind = [&]() {
    switch (in.byte() % 8) {
      case 1: return statement.bind(index, tervane_core::storage::Null{});
      case 2: return statement.bind(index, std::int64_t{static_cast<std::int8_t>(in.byte())});
      case 3: {
        std::uint64_t value = 0;
        for (int k = 0; k < 8; ++k) value = value << 8 | in.byte();
        return statement.bind(index, static_cast<std::int64_t>(value));
      }
      case 4: return statement.bind(index, std::string_view(in.bytes(in.byte() % 24)));
      case 5: return statement.bind(index, static_cast<double>(static_cast<std::int8_t>(in.byte())) / 4.0);
      case 6: {
        const std::string blob = in.bytes(in.byte() % 12);
        return statement.bind(index, std::as_bytes(std::span(blob.data(), blob.size())));
      }
      default: break;
    }
    if (usual == "NULL") return statement.bind(index, tervane_core::storage::Null{});
    if (usual.starts_with('#')) return statement.bind(index, static_cast<std::int64_t>(std::stoll(usual.substr(1))));
    return statement.bind(index, std::string_view(usual));
  }();
  check(bind.has_value());
}

void insert(Database& db, std::string_view sql, Input& in, const std::vector<std::string>& usual, std::int64_t position,
            int position_index) {
  auto statement = db.prepare(sql);
  check(statement.has_value());
  int index = 0;
  for (const std::string& value : usual) {
    ++index;
    if (index == position_index) {
      check(statement->bind(index, position).has_value());
    } else {
      bind_value(*statement, index, in, value);
    }
  }
  // A row the table's constraints refuse is simply not there.
  (void)statement->run();
}

// The stored rows as SQLite holds them, in the library's order.
struct StoredRow {
  std::string id;
  std::string name;
  std::string game_version;
  // Whether the store can read it: the whole-number columns hold whole numbers in range.
  bool readable = false;
};

std::vector<StoredRow> stored_rows(const fs::path& file) {
  auto db = Database::open(file);
  check(db.has_value());
  auto rows = db->prepare(
      "SELECT id, name, game_version, typeof(favorite), typeof(created_at), typeof(last_played), "
      "typeof(play_seconds), typeof(installed), typeof(max_memory_mb), max_memory_mb, typeof(min_memory_mb), "
      "min_memory_mb FROM instances ORDER BY position");
  check(rows.has_value());
  std::vector<StoredRow> found;
  while (true) {
    auto step = rows->step();
    check(step.has_value());
    if (!step.value_or(false)) break;
    StoredRow row{rows->column_text(0), rows->column_text(1), rows->column_text(2)};
    row.readable = true;
    for (int column : {3, 4, 6, 7}) row.readable = row.readable && rows->column_text(column) == "integer";
    for (int column : {5, 8, 10}) {
      const std::string type = rows->column_text(column);
      row.readable = row.readable && (type == "integer" || type == "null");
    }
    for (int column : {9, 11}) {
      const std::int64_t value = rows->column_int64(column);
      row.readable = row.readable && value >= 0 && value <= std::numeric_limits<std::uint32_t>::max();
    }
    found.push_back(std::move(row));
  }
  return found;
}

void open_rows(Scene& s, std::span<const std::uint8_t> data) {
  Input in(data);
  const fs::path file = s.layout.database();
  tervane_testkit::write_file(file, s.empty_database);
  const std::uint8_t version_choice = in.byte();
  std::uint32_t version = database::current_version;
  if (version_choice % 8 < 5) version = 1 + version_choice % 8;
  if (version_choice % 8 == 5) version = database::current_version + 1 + in.byte();
  {
    auto db = Database::open(file);
    check(db.has_value());
    const std::size_t rows = in.byte() % 5;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::string n = std::to_string(i);
      ids.push_back("g" + n);
      insert(*db, "INSERT INTO instances VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17)", in,
             {"", "g" + n, "Game " + n, "1.21.1", "fabric", "0.16.10", "#1", "#1700000000", "NULL", "#60", "#1",
              "/usr/bin/java", "#4096", "#1024", "[\"-Xss2m\"]", "NULL", "AANobbMI"},
             static_cast<std::int64_t>(in.byte()) << 4 | static_cast<std::int64_t>(i), 1);
    }
    const std::size_t collections = in.byte() % 4;
    for (std::size_t j = 0; j < collections; ++j) {
      insert(*db, "INSERT INTO collections VALUES (?1, ?2)", in, {"", "Set " + std::to_string(j)},
             static_cast<std::int64_t>(j), 1);
      const std::size_t members = in.byte() % 4;
      for (std::size_t k = 0; k < members; ++k) {
        const std::string member = ids.empty() ? "g0" : ids[in.byte() % ids.size()];
        insert(*db, "INSERT INTO collection_members VALUES (?1, ?2, ?3)", in, {"Set " + std::to_string(j), "", member},
               static_cast<std::int64_t>(k), 2);
      }
    }
    check(db->set_user_version(version).has_value());
  }
  const std::vector<StoredRow> stored = stored_rows(file);
  const std::string bytes = tervane_testkit::file_contents(file);
  const Files profiles = tervane_testkit::tree_snapshot(s.layout.profiles());

  auto opened = InstanceStore::open(s.layout);
  check_untouched(s, profiles);
  check(!fs::exists(with_suffix(file, ".broken")));
  if (version > database::current_version) {
    check(!opened.has_value() && opened.error().is(StoreError::Kind::NewerSchema));
    check(opened.error().schema() == version && tervane_testkit::file_contents(file) == bytes);
    check_message(opened.error());
    return;
  }
  const bool readable = std::all_of(stored.begin(), stored.end(), [](const StoredRow& row) { return row.readable; });
  if (!readable) {
    check(!opened.has_value() && opened.error().is(StoreError::Kind::Database));
    check_message(opened.error());
    if (version == database::current_version) check(tervane_testkit::file_contents(file) == bytes);
    return;
  }
  check(opened.has_value());
  InstanceStore& store = *opened;
  check(!store.preserved() && !store.rebuilt());
  check_records(store);
  // Every row is in the library or held back, in stored order, but for a later row of an id
  // read before (a blob beside the same text), which is reported instead.
  std::size_t usable = 0;
  std::size_t held = 0;
  std::vector<std::string> seen;
  for (const StoredRow& row : stored) {
    if (std::find(seen.begin(), seen.end(), row.id) != seen.end()) {
      const auto repeated = store.duplicate_ids();
      check(std::find(repeated.begin(), repeated.end(), row.id) != repeated.end());
      continue;
    }
    seen.push_back(row.id);
    const InstanceRecord* record = nullptr;
    if (usable < store.instances().size() && store.instances()[usable].id == row.id) {
      record = &store.instances()[usable++];
    } else if (held < store.held_back().size() && store.held_back()[held].record.id == row.id) {
      record = &store.held_back()[held++].record;
    }
    check(record != nullptr);
    if (record == nullptr) return;
    check(record->name == row.name && record->game_version == row.game_version);
  }
  check(usable == store.instances().size() && held == store.held_back().size());
  check_round_trip(s, std::move(store));
}

// ---- library.json ----

void import_library(Scene& s, std::string_view text) {
  const fs::path document = s.layout.library_index();
  tervane_testkit::write_file(document, text);
  const Files profiles = tervane_testkit::tree_snapshot(s.layout.profiles());

  auto opened = InstanceStore::open(s.layout);
  check_untouched(s, profiles);
  const bool utf8 = tervane_text::is_valid_utf8(text);
  std::optional<Index> parsed;
  if (utf8) {
    if (auto read = tervane_json::read<Index>(text)) parsed = std::move(*read);
  }
  const auto schema = tervane_core::storage::persist::detail::schema_of(text);
  const bool newer = parsed ? parsed->schema > 1 : schema && *schema > 1;
  if (!utf8 || newer) {
    // Refused, and tried again at the next start: the document stays as it was.
    check(!opened.has_value());
    if (opened) return;
    check_message(opened.error());
    if (newer) check(opened.error().is(StoreError::Kind::NewerSchema));
    check(tervane_testkit::file_contents(document) == text && !fs::exists(with_suffix(document, ".broken")));
    return;
  }
  if (!opened) std::fprintf(stderr, "open failed: %s\n", opened.error().message().c_str());
  check(opened.has_value());
  InstanceStore& store = *opened;
  check(!fs::exists(document));
  if (!parsed) {
    check(store.preserved() == with_suffix(document, ".broken") && store.rebuilt());
    check(tervane_testkit::file_contents(with_suffix(document, ".broken")) == text);
    check(store.instances().empty() && store.held_back().empty() && store.collections().empty());
    check_round_trip(s, std::move(store));
    return;
  }
  check(!store.preserved() && !store.rebuilt());
  check(tervane_testkit::file_contents(with_suffix(document, ".imported")) == text);
  check_records(store);
  // The first record of each id, in order, each either in the library or held back.
  std::vector<InstanceRecord> first;
  std::vector<std::string> repeated;
  for (const InstanceRecord& record : parsed->instances) {
    if (std::none_of(first.begin(), first.end(), [&](const InstanceRecord& r) { return r.id == record.id; })) {
      first.push_back(record);
    } else if (std::find(repeated.begin(), repeated.end(), record.id) == repeated.end()) {
      repeated.push_back(record.id);
    }
  }
  check(std::vector<std::string>(store.duplicate_ids().begin(), store.duplicate_ids().end()) == repeated);
  std::size_t usable = 0;
  std::size_t held = 0;
  for (const InstanceRecord& record : first) {
    if (usable < store.instances().size() && store.instances()[usable] == record) {
      ++usable;
    } else {
      check(held < store.held_back().size() && store.held_back()[held].record == record);
      ++held;
    }
  }
  check(usable == store.instances().size() && held == store.held_back().size());
  // The first collection of each name, each game listed once.
  std::vector<Collection> collections;
  for (const Collection& collection : parsed->collections) {
    if (std::any_of(collections.begin(), collections.end(),
                    [&](const Collection& earlier) { return earlier.name == collection.name; })) {
      continue;
    }
    Collection& kept = collections.emplace_back(Collection{collection.name, {}});
    for (const std::string& member : collection.members) {
      if (std::find(kept.members.begin(), kept.members.end(), member) == kept.members.end()) {
        kept.members.push_back(member);
      }
    }
  }
  check(std::vector<Collection>(store.collections().begin(), store.collections().end()) == collections);
  check_round_trip(s, std::move(store));
}

// ---- history.jsonl ----

void history(Scene& s, std::string_view text) {
  const HistoryLog log = HistoryLog::for_instance(s.root, "g");
  tervane_testkit::write_file(log.path(), text);
  const Files other = tervane_testkit::tree_snapshot(s.layout.profile("other"));
  const auto read = log.read();
  const ChangeEvent added{7, ChangeKind::Repaired, "fuzz"};
  if (!tervane_text::is_valid_utf8(text)) {
    check(!read.has_value() && !read.error().message().empty());
    check(log.append(added).has_value());
    check(tervane_testkit::file_contents(log.path()).starts_with(text));
    return;
  }
  check(read.has_value());
  if (!read) return;

  // Every line that is an event, in file order; a blank line is not counted.
  std::vector<HistoryEvent> expected;
  std::size_t skipped = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (tervane_text::trim(line).empty()) continue;  // White_Space, the vertical tab included
    if (auto event = tervane_json::read<HistoryEvent>(line)) {
      expected.push_back(std::move(*event));
    } else {
      ++skipped;
    }
  }
  check(read->events == expected && read->skipped == skipped);
  for (const HistoryEvent& event : read->events) {
    const auto line = tervane_json::write_line(event);
    check(line.has_value());
    const auto again = tervane_json::read<HistoryEvent>(line.value_or(""));
    check(again.has_value() && *again == event);
  }
  std::vector<SessionEvent> sessions;
  for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
    if (const auto* session = std::get_if<SessionEvent>(&*it)) sessions.push_back(*session);
  }
  check(log.sessions().value_or(std::vector<SessionEvent>{}) == sessions);

  check(log.append(added).has_value());
  check(tervane_testkit::file_contents(log.path()).starts_with(text));
  const auto appended = log.read();
  check(appended.has_value());
  expected.emplace_back(added);
  check(appended->events == expected && appended->skipped == skipped);
  check(tervane_testkit::tree_snapshot(s.layout.profile("other")) == other);
}

}  // namespace fuzz_targets::library_store_fuzz_parts

namespace fuzz_targets {

int library_store_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace library_store_fuzz_parts;
  if (size == 0) return 0;
  Scene& s = scene();
  reset(s);
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());
  const bool broken_before = (data[0] & 0x80) != 0;
  switch (data[0] % 5) {
    case 0: open_database_file(s, text, broken_before); break;
    case 1: open_patched(s, rest, broken_before); break;
    case 2: open_rows(s, rest); break;
    case 3: import_library(s, text); break;
    default: history(s, text); break;
  }
  return 0;
}

}  // namespace fuzz_targets
