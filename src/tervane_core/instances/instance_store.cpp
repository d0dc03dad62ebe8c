/*
 * Answers lookups in the game library and turns a requested change into a complete new index for
 * `save`. A change edits a copy of `index_`, so an early return on bad input leaves the current
 * library alone. Display names pass through `checked_name`, and `suggest_id` derives from them an
 * id that no record or folder holds yet. `create` joins that id with `create_as`, which makes its
 * own checks because callers may also bring an id of their own. Edits of a single record share
 * `change_record`; removal and the collection changes edit their copy themselves.
 */
#include "tervane_core/instances/instance_store.hpp"

#include <algorithm>
#include <limits>
#include <system_error>
#include <unordered_set>

#include "tervane_core/instances/deletion.hpp"
#include "tervane_core/instances/staged.hpp"
#include "tervane_core/storage/sqlite.hpp"
#include "tervane_io/quiet.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/format.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances {
namespace {

namespace fs = std::filesystem;

// The lower-case ASCII form of a display name: letters and digits kept, every other
// character a separator, runs of separators one hyphen, none at either end, at most
// `max_id_base_bytes`.
std::string id_base(std::string_view trimmed) {
  // One byte per code point: "My Pack 1.20!" gives the 13 bytes "my-pack-1-20-". Hyphens may still
  // double or stand at either end here; the second loop sorts that out.
  std::string mapped;
  for (const char32_t c : tervane_text::code_points(trimmed)) {
    if (c >= U'A' && c <= U'Z')
      mapped.push_back(static_cast<char>(c - U'A' + U'a'));
    else if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'))
      mapped.push_back(static_cast<char>(c));
    else
      mapped.push_back('-');
  }
  std::string base;
  std::size_t at = 0;
  while (at < mapped.size()) {
    // `find` gives npos after the last hyphen; the minimum turns that into the end of the text, so
    // the last word is taken like the others.
    const std::size_t end = std::min(mapped.find('-', at), mapped.size());
    // An empty piece means a leading hyphen or two in a row. Skipping it, and adding the hyphen
    // only in front of a further word, keeps separators single.
    if (end > at) {
      if (!base.empty()) base.push_back('-');
      base.append(mapped, at, end - at);
    }
    // After the last word this is one past the size, which the `<` in the loop condition still
    // treats as finished.
    at = end + 1;
  }
  // The base is ASCII, so every byte is a character boundary.
  if (base.size() > max_id_base_bytes) {
    // The cut can fall just behind a separator: 63 letters, a hyphen and "dd" are cut to 64 bytes
    // ending in the hyphen, and the loop below brings them to 63.
    base.resize(max_id_base_bytes);
    while (!base.empty() && base.back() == '-') base.pop_back();
  }
  // A name without an ASCII letter or digit has no words left, and an empty id could not name a
  // folder.
  if (base.empty()) base = "instance";
  return base;
}

// A game's name as it is stored: trimmed, UTF-8 without control characters (another reader of
// the database, a title bar or a file name made from it would choke on them), of bounded length.
StoreResult<std::string_view> checked_name(std::string_view name) {
  // Validity is settled before the text is decoded into code points below.
  if (!tervane_text::is_valid_utf8(name)) return std::unexpected(StoreError::invalid_name("is not valid UTF-8"));
  // The result is a view, so callers copy it into a string before they store it. Trimming comes
  // before the control-character test: a tab at the end is dropped, one inside the name is
  // refused.
  const std::string_view trimmed = tervane_text::trim(name);
  if (trimmed.empty()) return std::unexpected(StoreError::empty_name());
  const auto characters = tervane_text::code_points(trimmed);
  if (std::ranges::any_of(characters, tervane_text::is_control)) {
    return std::unexpected(StoreError::invalid_name("contains a control character"));
  }
  // The limit counts code points, not bytes, so 128 characters of three bytes each, 384 bytes in
  // all, are accepted.
  if (characters.size() > max_name_characters) {
    return std::unexpected(StoreError::invalid_name(fmt::format("is longer than {} characters", max_name_characters)));
  }
  return trimmed;
}

// The entry names of a folder; none when it cannot be listed.
std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // The error-code form does not throw for a missing folder, so a data root without that folder
  // simply contributes no names.
  fs::directory_iterator entries(folder, ec);
  if (ec) return names;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(ec)) {
    // A listing that breaks off keeps the names read so far. `suggest_id` can live with a partial
    // list because it probes the disk again for the id it settles on.
    if (ec) break;
    names.push_back(it->path().filename().string());
  }
  return names;
}

// Does nothing when the game is not a member, so `remove` can call it on all collections without
// asking first.
void remove_member(Collection& collection, std::string_view id) { std::erase(collection.members, id); }

}  // namespace

// Leaves `index_` empty and no listener set; the library has to be loaded before lookups mean
// anything.
InstanceStore::InstanceStore(storage::Layout layout, std::unique_ptr<storage::Database> connection,
                             std::optional<fs::path> preserved, bool rebuilt)
    : layout_(std::move(layout)),
      preserved_(std::move(preserved)),
      connection_(std::move(connection)),
      rebuilt_(rebuilt) {}

// The moves and the destructor are defaulted here because the header only declares
// `storage::Database`, and a `unique_ptr` needs the complete type to destroy what it owns.
InstanceStore::InstanceStore(InstanceStore&&) noexcept = default;
InstanceStore& InstanceStore::operator=(InstanceStore&&) noexcept = default;
InstanceStore::~InstanceStore() = default;

// Replaces the earlier callback; there is one listener at a time.
void InstanceStore::publish_to(std::function<void()> announce) { announce_ = std::move(announce); }

// A linear scan. The pointer leads into the vector of `index_`, which a successful save replaces.
const InstanceRecord* InstanceStore::get(std::string_view id) const noexcept {
  for (const InstanceRecord& record : index_.instances) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

// The library is searched first, so a usable record wins if the same id is also held back.
const InstanceRecord* InstanceStore::stored(std::string_view id) const noexcept {
  if (const InstanceRecord* usable = get(id)) return usable;
  for (const HeldBackRecord& held : held_back_) {
    if (held.record.id == id) return &held.record;
  }
  return nullptr;
}

// Held-back rows are written again by each save, so a new game under such an id would put the id
// into the table twice.
bool InstanceStore::is_held_back(std::string_view id) const noexcept {
  return std::any_of(held_back_.begin(), held_back_.end(),
                     [&](const HeldBackRecord& held) { return held.record.id == id; });
}

// Gives a position rather than a pointer because changes are made in a copy of the index, where
// the same position finds the same record.
std::optional<std::size_t> InstanceStore::position_of(std::string_view id) const noexcept {
  for (std::size_t i = 0; i < index_.instances.size(); ++i) {
    if (index_.instances[i].id == id) return i;
  }
  return std::nullopt;
}

storage::LaunchFolders InstanceStore::directories(const InstanceRecord& record) const {
  // A missing loader version stays missing instead of becoming an empty folder name. The view
  // borrows from `record`.
  std::optional<std::string_view> loader_version;
  if (record.loader_version) loader_version = *record.loader_version;
  return layout_.launch_folders(record.id, record.game_version, release_word(record.loader), loader_version);
}

// Reserves nothing: the same name gives the same id again until a record or a folder claims it.
StoreResult<std::string> InstanceStore::suggest_id(std::string_view name) const {
  const auto trimmed = checked_name(name);
  if (!trimmed) return std::unexpected(trimmed.error());
  const std::string base = id_base(*trimmed);

  // Names that take a candidate, gathered in one pass: with many games of one base (every name
  // in another script becomes "instance") probing the store and the disk for each candidate in
  // turn grows with the square of their number. The probes then only confirm the one found.
  std::unordered_set<std::string> seen;
  // The prefix test just keeps the set small. For the base "pack" it also lets "packet" in, which
  // does no harm because candidates are compared whole.
  auto note = [&](std::string_view name) {
    if (name.starts_with(base)) seen.emplace(name);
  };
  for (const InstanceRecord& record : index_.instances) note(record.id);
  for (const HeldBackRecord& held : held_back_) note(held.record.id);
  for (const std::string& name : folder_names(layout_.profiles())) note(name);
  // The views point into the temporary list, which the range-for keeps alive until the loop ends;
  // `note` copies the names it keeps.
  for (std::string_view name : folder_names(layout_.operations())) {
    if (name.starts_with("import-")) {
      note(name.substr(7));
    } else if (name.starts_with("copy-")) {
      note(name.substr(5));
    } else if (name.starts_with("delete-")) {
      // An id may contain hyphens itself, so the time is cut at the last one: in
      // "delete-gone-extra-1700000000" that is at 17, and 17 - 7 leaves the ten bytes
      // "gone-extra". With no hyphen after the prefix, 6 - 7 wraps to the largest size and the
      // whole rest is taken.
      note(name.substr(7, name.find_last_of('-') - 7));
    }
  }

  // The set is asked first, so a number known to be in use costs no disk access; the disk probes
  // run for a candidate that the set and the records leave free.
  auto taken = [&](const std::string& candidate) {
    return seen.contains(candidate) || get(candidate) != nullptr || is_held_back(candidate) ||
           tervane_io::quiet::entry_exists(layout_.profile(candidate)) || staged::holds(layout_, candidate) ||
           deletion::pending(layout_, candidate);
  };
  std::string candidate = base;
  // The bare base counts as the first, so numbering starts at 2: with "instance" and "instance-2"
  // in use the result is "instance-3".
  for (std::uint64_t counter = 2; taken(candidate); ++counter) {
    candidate = fmt::format("{}-{}", base, counter);
  }
  return candidate;
}

// The new game starts with default settings and not installed. The id is checked once more in
// `create_as`.
StoreResult<InstanceRecord> InstanceStore::create(const NewInstance& request, std::uint64_t time) {
  auto id = suggest_id(request.name);
  if (!id) return std::unexpected(id.error());
  return create_as(*id, request, InstanceSettings{}, false, time);
}

// The order of the checks decides which error a request with several problems gets: name, memory,
// folder names, id length, then id in use. Staging folders are not consulted, so a caller that has
// prepared files under an id can still register it.
StoreResult<InstanceRecord> InstanceStore::create_as(std::string_view id, const NewInstance& request,
                                                     InstanceSettings settings, bool installed, std::uint64_t time) {
  const auto name = checked_name(request.name);
  if (!name) return std::unexpected(name.error());
  if (!memory_pair_valid(settings.min_memory_mb, settings.max_memory_mb)) {
    return std::unexpected(StoreError::memory_out_of_range());
  }
  // Must come before the lookups below, which build a path from the id; "../up" is refused before
  // it reaches the disk.
  if (auto ok = check_folder_names(id, request.game_version, request.loader_version); !ok) {
    return std::unexpected(ok.error());
  }
  // The 21 bytes beyond the base hold a hyphen and the 20 digits of the largest 64-bit counter, so
  // what `suggest_id` returns fits: 64 + 1 + 20 = 85.
  if (id.size() > max_id_bytes) return std::unexpected(StoreError::id_too_long(std::string(id), max_id_bytes));
  // A deletion still in progress under this id would otherwise hand its files to the new game
  // when it is rolled back at the next start.
  if (get(id) != nullptr || is_held_back(id) || tervane_io::quiet::entry_exists(layout_.profile(id)) ||
      deletion::pending(layout_, id)) {
    return std::unexpected(StoreError::id_in_use(std::string(id)));
  }

  InstanceRecord record;
  record.id = std::string(id);
  record.name = std::string(*name);
  record.game_version = request.game_version;
  record.loader = request.loader;
  record.loader_version = request.loader_version;
  record.created_at = time;
  record.installed = installed;
  record.settings = std::move(settings);

  Index next = index_;
  next.instances.push_back(std::move(record));
  if (auto saved = save(std::move(next)); !saved) return std::unexpected(saved.error());
  // Read back from the index because `record` has been moved away and saving can adjust a value: a
  // creation time beyond the signed 64-bit range comes back as the largest signed value.
  return index_.instances.back();
}

// `change` has no way to report an error, so callers validate their arguments before they get
// here. It runs at most once, which lets the lambdas move captured values into the record.
template <class Change>
StoreResult<void> InstanceStore::change_record(std::string_view id, Change change) {
  const auto at = position_of(id);
  if (!at) return std::unexpected(StoreError::no_instance(std::string(id)));
  Index next = index_;
  change(next.instances[*at]);
  return save(std::move(next));
}

// The id stays as it was, and with it the folders named after it. Two games may carry the same
// name.
StoreResult<void> InstanceStore::rename(std::string_view id, std::string_view name) {
  const auto trimmed = checked_name(name);
  if (!trimmed) return std::unexpected(trimmed.error());
  return change_record(id, [&](InstanceRecord& record) { record.name = std::string(*trimmed); });
}

StoreResult<InstanceRecord> InstanceStore::remove(std::string_view id) {
  const auto at = position_of(id);
  if (!at) return std::unexpected(StoreError::no_instance(std::string(id)));
  Index next = index_;
  // Moved out of the copy, not out of `index_`, which still has the full record if the save fails.
  InstanceRecord removed = std::move(next.instances[*at]);
  next.instances.erase(next.instances.begin() + static_cast<std::ptrdiff_t>(*at));
  // Without this the saved collections would go on listing a game that no longer exists.
  for (Collection& collection : next.collections) remove_member(collection, id);
  if (auto saved = save(std::move(next)); !saved) return std::unexpected(saved.error());
  return removed;
}

// Sets the versions and marks the game installed in one save. The game version is trimmed, the
// loader version is stored as given.
StoreResult<void> InstanceStore::set_runtime(std::string_view id, std::string_view game_version, Loader loader,
                                             std::optional<std::string> loader_version) {
  const std::string_view version = tervane_text::trim(game_version);
  if (version.empty()) return std::unexpected(StoreError::empty_name());
  if (auto ok = check_version_names(version, loader_version); !ok) return std::unexpected(ok.error());
  return change_record(id, [&](InstanceRecord& record) {
    record.game_version = std::string(version);
    record.loader = loader;
    record.loader_version = std::move(loader_version);
    record.installed = true;
  });
}

StoreResult<void> InstanceStore::set_favorite(std::string_view id, bool favorite) {
  return change_record(id, [&](InstanceRecord& record) { record.favorite = favorite; });
}

StoreResult<void> InstanceStore::mark_installed(std::string_view id, bool installed) {
  return change_record(id, [&](InstanceRecord& record) { record.installed = installed; });
}

StoreResult<void> InstanceStore::record_session(std::string_view id, std::uint64_t time, std::uint64_t seconds) {
  return change_record(id, [&](InstanceRecord& record) {
    record.last_played = time;
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    // Compares with the room left instead of adding first, since the sum could wrap. With max - 5
    // stored and 10 more played, 10 > 5 and the total stays at max.
    record.play_seconds = seconds > max - record.play_seconds ? max : record.play_seconds + seconds;
  });
}

// Replaces the settings as a whole, so a caller that changes one value passes the others along.
// The settings are checked before the id is looked up.
StoreResult<void> InstanceStore::update_settings(std::string_view id, InstanceSettings settings) {
  if (!memory_pair_valid(settings.min_memory_mb, settings.max_memory_mb)) {
    return std::unexpected(StoreError::memory_out_of_range());
  }
  if (auto problem = settings.launch.validate()) {
    return std::unexpected(StoreError::invalid_launch(problem->message()));
  }
  settings.launch = std::move(settings.launch).normalized();
  return change_record(id, [&](InstanceRecord& record) { record.settings = std::move(settings); });
}

StoreResult<void> InstanceStore::set_source_project(std::string_view id, std::string project) {
  return change_record(id, [&](InstanceRecord& record) { record.source_project = std::move(project); });
}

StoreResult<void> InstanceStore::create_collection(std::string_view name) {
  const std::string_view trimmed = tervane_text::trim(name);
  if (trimmed.empty()) return std::unexpected(StoreError::empty_name());
  for (const Collection& collection : index_.collections) {
    // The comparison is exact, so "favs" and "Favs" can exist side by side.
    if (collection.name == trimmed) return std::unexpected(StoreError::collection_exists(std::string(trimmed)));
  }
  Index next = index_;
  next.collections.push_back(Collection{std::string(trimmed), {}});
  return save(std::move(next));
}

StoreResult<void> InstanceStore::delete_collection(std::string_view name) {
  Index next = index_;
  // The name is matched untrimmed. A count of zero tells a wrong name from a deletion, and the
  // copy is then dropped unsaved.
  const auto removed =
      std::erase_if(next.collections, [&](const Collection& collection) { return collection.name == name; });
  if (removed == 0) return std::unexpected(StoreError::no_collection(std::string(name)));
  return save(std::move(next));
}

StoreResult<void> InstanceStore::rename_collection(std::string_view old_name, std::string_view new_name) {
  const std::string_view trimmed = tervane_text::trim(new_name);
  if (trimmed.empty()) return std::unexpected(StoreError::empty_name());
  // Without this condition a collection renamed to its own name would collide with itself. The
  // collision test runs before the old name is looked up, so an unknown collection renamed to an
  // existing name reports the collision.
  if (trimmed != old_name) {
    for (const Collection& collection : index_.collections) {
      if (collection.name == trimmed) {
        return std::unexpected(StoreError::collection_exists(std::string(trimmed)));
      }
    }
  }
  Index next = index_;
  // Searched in the copy because the name is changed in place; the collection keeps its position
  // and members.
  auto found = std::find_if(next.collections.begin(), next.collections.end(),
                            [&](const Collection& collection) { return collection.name == old_name; });
  if (found == next.collections.end()) return std::unexpected(StoreError::no_collection(std::string(old_name)));
  found->name = std::string(trimmed);
  return save(std::move(next));
}

// `names` is the full set of collections the game shall be in: those not listed lose it, and an
// empty list takes it out of all of them.
StoreResult<void> InstanceStore::set_collections_of(std::string_view id, const std::vector<std::string>& names) {
  if (!position_of(id)) return std::unexpected(StoreError::no_instance(std::string(id)));
  // All names are checked before the copy is made, so one unknown name refuses the whole request.
  for (const std::string& name : names) {
    const bool known = std::any_of(index_.collections.begin(), index_.collections.end(),
                                   [&](const Collection& collection) { return collection.name == name; });
    if (!known) return std::unexpected(StoreError::no_collection(name));
  }
  Index next = index_;
  for (Collection& collection : next.collections) {
    const bool member = std::find(collection.members.begin(), collection.members.end(), id) != collection.members.end();
    const bool wanted = std::find(names.begin(), names.end(), collection.name) != names.end();
    // A game that is already a member and stays one is not touched, so it keeps its place; a new
    // member goes to the end.
    if (member && !wanted) remove_member(collection, id);
    if (!member && wanted) collection.members.emplace_back(id);
  }
  return save(std::move(next));
}

}  // namespace tervane_core::instances
