/*
 * Keeps the skin library's index in memory and on disk in step, and defines its JSON form. `open`
 * loads and checks the index; a change then copies it, edits the copy and hands it to `commit`,
 * which saves before replacing the one in memory. Pictures are normalized, named by their digest
 * and written before the index lists them. `replace` builds on `add`, and the small edits share
 * `change_entry`. Unique ids hold this together, since an id both finds an entry and names its
 * file.
 */
#include "tervane_core/appearance/skin/library.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "tervane_core/storage/persist.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/publish.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_core::appearance::skin {
namespace {

namespace fs = std::filesystem;

AppearanceError storage(std::string text) { return AppearanceError::storage(std::move(text)); }
AppearanceError storage(const std::error_code& code) { return AppearanceError::storage(code.message()); }
AppearanceError storage(const storage::persist::PersistError& error) {
  return AppearanceError::storage(error.message());
}

// Ids become file names, so exactly 64 hex digits are required; that rules out separators and dots
// in an id read from the index. Both letter cases pass, although `add` produces lowercase.
bool valid_id(std::string_view id) {
  return id.size() == 64 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// Durable, because the index that will name the picture is: after a power cut it must not
// list a picture that never reached the disk.
AppearanceResult<void> write_picture(const fs::path& dir, const std::string& id, const std::vector<std::uint8_t>& png) {
  auto written = tervane_io::write_and_publish(dir / (id + ".png"), png, dir / (id + ".png.tmp"), tervane_io::durable);
  if (!written) return std::unexpected(storage(written.error().reason()));
  return {};
}

}  // namespace

// Both kinds of source are stored as a bare string under the variant's name, as in {"LocalFile":
// "/home/me/red.png"}.
void json_read(tervane_json::Tag<LocalFileSource>, tervane_json::Reader& in, LocalFileSource& out) {
  out.path = tervane_json::detail::read_path(in);
}
void json_write(tervane_json::Writer& out, const LocalFileSource& value) {
  tervane_json::detail::write_path(out, value.path);
}
void json_read(tervane_json::Tag<MojangSource>, tervane_json::Reader& in, MojangSource& out) {
  out.url = in.read_string("a string");
}
void json_write(tervane_json::Writer& out, const MojangSource& value) { out.string(value.url); }

tervane_json::Variant<SkinSource> json_variant(tervane_json::Tag<SkinSource>) {
  return tervane_json::Variant<SkinSource>::external("enum SkinSource", {"LocalFile", "Mojang"});
}

// Accepts two shapes, matching `json_write`: a plain string for "Keep" and "Hidden", and an object
// with a single key, {"Cape": "cape-1"}, when there is an id to carry.
void json_read(tervane_json::Tag<PairedCape>, tervane_json::Reader& in, PairedCape& out) {
  constexpr std::string_view expected = "enum PairedCape";
  const auto unknown = [&](const std::string& name) {
    in.fail("unknown variant `" + name + "`, expected one of `Keep`, `Hidden`, `Cape`");
  };
  if (in.peek() == tervane_json::Kind::String) {
    const std::string name = in.read_string(expected);
    if (name == "Keep") {
      out = PairedCape::keep();
    } else if (name == "Hidden") {
      out = PairedCape::hidden();
    } else {
      unknown(name);
    }
    return;
  }
  in.begin_object(expected);
  std::string key;
  if (!in.next_key(key)) in.fail("expected a value with one key for enum PairedCape");
  if (key != "Cape") unknown(key);
  out = PairedCape::cape(in.read_string("a string"));
  // Exactly one key is allowed: an empty object is refused above, a second key here.
  if (in.next_key(key)) in.fail("expected a value with one key for enum PairedCape");
}

void json_write(tervane_json::Writer& out, const PairedCape& value) {
  switch (value.kind) {
    case PairedCape::Kind::Keep: out.string("Keep"); return;
    case PairedCape::Kind::Hidden: out.string("Hidden"); return;
    case PairedCape::Kind::Cape:
      out.begin_object();
      out.key("Cape");
      out.string(value.id);
      out.end_object();
      return;
  }
}

// An entry without a "cape" key still loads and keeps the member's default, Keep.
tervane_json::Record<LibrarySkin> json_record(tervane_json::Tag<LibrarySkin>) {
  return tervane_json::Record<LibrarySkin>("struct LibrarySkin")
      .field("id", &LibrarySkin::id)
      .field("name", &LibrarySkin::name)
      .field("model", &LibrarySkin::model)
      .field("source", &LibrarySkin::source)
      .field("cape", &LibrarySkin::cape, tervane_json::Default);
}

tervane_json::Record<LibraryIndex> json_record(tervane_json::Tag<LibraryIndex>) {
  return tervane_json::Record<LibraryIndex>("struct Index")
      .field("schema", &LibraryIndex::schema, tervane_json::Default)
      .field("entries", &LibraryIndex::entries, tervane_json::Default | tervane_json::KeepEmpty);
}

AppearanceResult<SkinLibrary> SkinLibrary::open(const fs::path& data_root) {
  fs::path dir = data_root / "skins";
  auto loaded = storage::persist::load<LibraryIndex>(dir / "library.json", 1);
  if (!loaded) return std::unexpected(storage(loaded.error()));
  // Holds views into the loaded document, which is therefore moved only after the loop.
  std::set<std::string_view> seen;
  for (const LibrarySkin& entry : loaded->document.entries) {
    // One bad entry refuses the whole index. Repeated ids cannot be allowed because `find` stops
    // at the first match while `remove` erases every match.
    if (!valid_id(entry.id) || !seen.insert(entry.id).second) {
      return std::unexpected(storage("invalid or repeated skin id in index"));
    }
  }
  return SkinLibrary(std::move(dir), std::move(loaded->document));
}

// The pointer leads into `index_.entries` and is good only until the next successful `commit`,
// which replaces that vector.
const LibrarySkin* SkinLibrary::find(std::string_view id) const {
  const auto found =
      std::find_if(index_.entries.begin(), index_.entries.end(), [&](const LibrarySkin& e) { return e.id == id; });
  return found == index_.entries.end() ? nullptr : &*found;
}

// Answers from the index alone; whether the picture file exists is not looked at.
AppearanceResult<fs::path> SkinLibrary::path(std::string_view id) const {
  const LibrarySkin* entry = find(id);
  if (entry == nullptr) return std::unexpected(AppearanceError::skin_not_in_library());
  return dir_ / (entry->id + ".png");
}

AppearanceResult<std::vector<std::uint8_t>> SkinLibrary::picture(std::string_view id) const {
  auto file = path(id);
  if (!file) return std::unexpected(file.error());
  std::error_code ec;
  const auto size = fs::file_size(*file, ec);
  if (ec) return std::unexpected(storage(ec));
  // Checked before the file is opened, so an oversized picture is never loaded: 2,097,152 bytes
  // pass, one more is refused.
  if (size > skin_file_limit) return std::unexpected(AppearanceError::invalid_skin("skin exceeds size limit"));
  std::ifstream in(*file, std::ios::binary);
  // A failed open may leave errno at 0, which would read as success in the message, so EIO takes
  // its place.
  if (!in) return std::unexpected(storage(std::error_code(errno ? errno : EIO, std::generic_category())));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(storage(std::error_code(EIO, std::generic_category())));
  return normalize_png(bytes);
}

// Every change to the library ends here. `index` is the complete new state, not a difference.
AppearanceResult<void> SkinLibrary::commit(LibraryIndex index) {
  if (auto saved = storage::persist::save(dir_ / "library.json", index, 1); !saved) {
    return std::unexpected(storage(saved.error()));
  }
  index_ = std::move(index);
  return {};
}

AppearanceResult<LibrarySkin> SkinLibrary::add(std::string name, std::span<const std::uint8_t> picture, SkinModel model,
                                               SkinSource source) {
  auto png = normalize_png(picture);
  if (!png) return std::unexpected(png.error());
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha256);
  // The digest is taken over the normalized bytes, the same ones that are written, so the id
  // matches the stored file.
  hasher.update(*png);
  const std::string id = std::move(hasher).finish_hex();
  // A known picture keeps its entry as it is; the name, model and source passed in are dropped.
  if (const LibrarySkin* existing = find(id)) return *existing;
  if (auto written = write_picture(dir_, id, *png); !written) return std::unexpected(written.error());
  LibrarySkin entry{id, std::move(name), model, std::move(source), PairedCape::keep()};
  LibraryIndex changed = index_;
  changed.entries.push_back(entry);
  // If this fails the picture file stays behind unlisted; adding the same picture again simply
  // writes it anew.
  if (auto committed = commit(std::move(changed)); !committed) return std::unexpected(committed.error());
  return entry;
}

AppearanceResult<LibrarySkin> SkinLibrary::replace(std::string_view id, std::span<const std::uint8_t> picture,
                                                   SkinSource source) {
  const LibrarySkin* found = find(id);
  if (found == nullptr) return std::unexpected(AppearanceError::skin_not_in_library());
  // A copy is needed, because the commit inside `add` replaces the vector `found` points into.
  const LibrarySkin old = *found;
  auto added = add(old.name, picture, old.model, std::move(source));
  if (!added) return added;
  // The picture is the one the entry already had, so nothing changes, not even its source.
  if (added->id == old.id) return added;
  LibraryIndex changed = index_;
  // The added entry, whether just appended or known before, goes first so that its id stays unique
  // once the old place takes it. With entries A and B and B's picture given to A, B is erased and
  // A's place then holds B's id and source with A's name, model and cape.
  std::erase_if(changed.entries, [&](const LibrarySkin& e) { return e.id == added->id; });
  LibrarySkin merged{added->id, old.name, old.model, added->source, old.cape};
  // Always found: `add` never removes entries, and the erased id differs from `old.id`.
  const auto place = std::find_if(changed.entries.begin(), changed.entries.end(),
                                  [&](const LibrarySkin& e) { return e.id == old.id; });
  *place = merged;
  if (auto committed = commit(std::move(changed)); !committed) return std::unexpected(committed.error());
  return merged;
}

AppearanceResult<void> SkinLibrary::remove(std::string_view id) {
  if (find(id) == nullptr) return std::unexpected(AppearanceError::skin_not_in_library());
  LibraryIndex changed = index_;
  // Only the copy is edited, so `id` may be a view of a string inside `index_`.
  std::erase_if(changed.entries, [&](const LibrarySkin& e) { return e.id == id; });
  return commit(std::move(changed));
}

template <class Change>
AppearanceResult<void> SkinLibrary::change_entry(std::string_view id, Change change) {
  if (find(id) == nullptr) return std::unexpected(AppearanceError::skin_not_in_library());
  LibraryIndex changed = index_;
  // Ids are unique, so `change` runs once; it must leave the entry's id alone.
  for (LibrarySkin& entry : changed.entries) {
    if (entry.id == id) change(entry);
  }
  return commit(std::move(changed));
}

AppearanceResult<void> SkinLibrary::rename(std::string_view id, std::string_view name) {
  // The name is checked before the id, so a blank name is reported even for an unknown skin. `add`
  // stores its name untrimmed.
  const std::string_view trimmed = tervane_text::trim(name);
  if (trimmed.empty()) return std::unexpected(AppearanceError::name_required());
  return change_entry(id, [&](LibrarySkin& entry) { entry.name = std::string(trimmed); });
}

// The three checks together require a permutation of the current ids. With skins a and b, {a}
// fails on count, {a, a} on the repeat, and {a, x} at the lookup.
AppearanceResult<void> SkinLibrary::reorder(const std::vector<std::string>& ids) {
  if (ids.size() != index_.entries.size()) return std::unexpected(AppearanceError::invalid_order());
  if (std::set<std::string>(ids.begin(), ids.end()).size() != ids.size()) {
    return std::unexpected(AppearanceError::invalid_order());
  }
  LibraryIndex changed = index_;
  changed.entries.clear();
  for (const std::string& id : ids) {
    // Looks in `index_`, which still has the entries; those of the copy have just been cleared.
    const LibrarySkin* entry = find(id);
    if (entry == nullptr) return std::unexpected(AppearanceError::skin_not_in_library());
    changed.entries.push_back(*entry);
  }
  return commit(std::move(changed));
}

AppearanceResult<void> SkinLibrary::set_cape(std::string_view id, PairedCape cape) {
  return change_entry(id, [&](LibrarySkin& entry) { entry.cape = cape; });
}

AppearanceResult<void> SkinLibrary::set_model(std::string_view id, SkinModel model) {
  return change_entry(id, [&](LibrarySkin& entry) { entry.model = model; });
}

}  // namespace tervane_core::appearance::skin
