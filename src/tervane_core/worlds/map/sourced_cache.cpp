/*
 * Keeps drawn tiles on disk and hands one back while the files behind it are unchanged. `path`
 * writes the tile key and the format name as compact JSON and derives the file name from that
 * text, so `get` and `put` meet at the same file. `put` stores the reply beside its list of
 * sources, and `get` compares that list with the caller's current one. A failed read or write is
 * an error, whereas an entry that cannot be used is merely a miss.
 */
#include "tervane_core/worlds/map/sourced_cache.hpp"

#include <utility>

#include "tervane_json/json.hpp"

namespace tervane_core::worlds::map {

namespace fs = std::filesystem;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_api::plugin::FileStat;

namespace {

// Borrows the key for a single write, so the pointer must be set and the key must outlive the
// call.
struct SourcedKey {
  const TileKey* key = nullptr;
};

// Key texts are only ever written.
[[noreturn]] void json_read(tervane_json::Tag<SourcedKey>, tervane_json::Reader& in, SourcedKey&) {
  in.fail("a cache key is not read back");
}

// This text decides the file name. Renaming or reordering a field, or changing how a value is
// written, makes existing entries unreachable under their old names.
void json_write(tervane_json::Writer& out, const SourcedKey& value) {
  const auto& key = *value.key;
  out.begin_array();
  out.begin_object();
  out.key("provider");
  out.string(key.plugin);
  out.key("base_map");
  out.string(key.map);
  out.key("world");
  tervane_json::Codec<WorldId>::write(out, key.world);
  out.key("dimension");
  tervane_json::Codec<Dimension>::write(out, key.dimension);
  out.key("level");
  out.unsigned_integer(key.level);
  out.key("tx");
  out.signed_integer(key.x);
  out.key("tz");
  out.signed_integer(key.z);
  out.end_object();
  // Being part of the name, the format string sends a new format to new files instead of
  // misreading old ones.
  out.string(sourced_format);
  out.end_array();
}

// One source as stored: [name, {"len":..,"modified_ms":..} or null].
struct Source {
  std::string name;
  std::optional<FileStat> stat;
};

// Reads the pair by position: the name first, then the stat, where null gives an empty optional. A
// shorter array fails with its actual length in the message.
void json_read(tervane_json::Tag<Source>, tervane_json::Reader& in, Source& out) {
  in.begin_array("a source");
  if (!in.next_element()) in.fail("invalid length 0, expected a source with 2 elements");
  out.name = in.read_string("a string");
  if (!in.next_element()) in.fail("invalid length 1, expected a source with 2 elements");
  tervane_json::Codec<std::optional<FileStat>>::read(in, out.stat);
  in.end_array_exact();
}

void json_write(tervane_json::Writer& out, const Source& source) {
  out.begin_array();
  out.string(source.name);
  tervane_json::Codec<std::optional<FileStat>>::write(out, source.stat);
  out.end_array();
}

// The content of one cache file; the sources stay in the order in which `put` received them.
struct Entry {
  std::vector<Source> sources;
  TileReply reply;
};

tervane_json::Record<Entry> json_record(tervane_json::Tag<Entry>) {
  return tervane_json::Record<Entry>("struct Entry")
      .field("sources", &Entry::sources, tervane_json::KeepEmpty)
      .field("reply", &Entry::reply);
}

// Compares position by position, so the same files listed in another order count as changed. A
// source without a stat matches only another without one, which makes a file that has since gained
// a stat a change as well.
bool fresh(const std::vector<Source>& stored, const std::vector<MapSource>& now) {
  if (stored.size() != now.size()) return false;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i].name != now[i].first || stored[i].stat != now[i].second) return false;
  }
  return true;
}

}  // namespace

CacheResult<fs::path> SourcedCache::path(const TileKey& key) const {
  auto text = tervane_json::write_compact(SourcedKey{&key});
  if (!text) return std::unexpected(cache_error("name", dir, text.error().message()));
  return dir / entry_name(*text);
}

CacheResult<std::optional<TileReply>> SourcedCache::get(const TileKey& key,
                                                        const std::vector<MapSource>& sources) const {
  auto file = path(key);
  if (!file) return std::unexpected(file.error());
  auto bytes = read_entry(*file, sourced_entry_limit);
  if (!bytes) return std::unexpected(bytes.error());
  // No stored entry is a normal miss: the outer result succeeds and the inner optional is empty.
  if (!*bytes) return std::nullopt;
  auto entry = tervane_json::read<Entry>(**bytes);
  // Malformed JSON, changed sources and an invalid reply all become a miss too, so the caller
  // draws the tile again and its `put` targets this same file.
  if (!entry || !fresh(entry->sources, sources) || !entry->reply.is_valid()) return std::nullopt;
  return std::move(entry->reply);
}

// Refuses an invalid reply before writing, as `get` would never return it. The sources should be
// those the tile was drawn from, because later reads are judged against them.
CacheResult<void> SourcedCache::put(const TileKey& key, std::vector<MapSource> sources, TileReply reply) const {
  if (!reply.is_valid()) return std::unexpected(cache_error("write", dir, "invalid cache tile"));
  Entry entry{.sources = {}, .reply = std::move(reply)};
  entry.sources.reserve(sources.size());
  for (auto& [name, stat] : sources) entry.sources.push_back({std::move(name), stat});
  auto bytes = tervane_json::write_compact(entry);
  if (!bytes) return std::unexpected(cache_error("write", dir, bytes.error().message()));
  auto file = path(key);
  if (!file) return std::unexpected(file.error());
  // The same size limit is passed to the reading side in `get`.
  return write_entry(dir, budget, *file, *bytes, sourced_entry_limit);
}

}  // namespace tervane_core::worlds::map
