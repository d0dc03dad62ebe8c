// Fuzz target of what the world map reads back from disk: the tile cache entries (damaged by a
// crash, a full disk or a hand edit), the Xaero map-mod folders of a game, and the seed field's
// text. Byte 0 picks the reader.
//   0: the rest is a seed cache entry. A hit is a valid tile equal to what the text reads as; it
//      writes back to the same compact text and reads again equal, and no other key finds it.
//   1: the rest is a sourced cache entry, read for fixed region sources. A hit names exactly those
//      sources; any changed source misses; it writes back and reads again equal.
//   In both, "@R" in the text stands for a whole tile's RGBA values and "@C" for its coverage, so
//   that mutations reach full tiles. A read of a regular file never fails, and no write leaves a
//   temporary behind.
//   2: the rest names folders (NUL-separated) under "xaero/minimap" and "xaero/world-map" and saves
//      with links; the listed folders are real, UTF-8, neither hidden nor backups nor linked, and
//      every world of the attachment is a save of the list or a "Multiplayer_" folder nobody
//      linked.
//   3: the rest is the seed field's text: a decimal number that fits 64 bits is itself, anything
//      else the Java string hash of its UTF-16 units.
//   7: the rest is a damaged annotation row of "launcher.db" (NUL-separated kind, name, colour,
//      points, link). Listing gives the rows of the world in order or an error with a message; a
//      row that lists and is valid saves back and lists again equal, and the other row of the
//      world is untouched.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/storage/database.hpp"
#include "tervane_core/worlds/map/cache.hpp"
#include "tervane_core/worlds/map/sourced_cache.hpp"
#include "tervane_core/worlds/map/store.hpp"
#include "tervane_core/worlds/map/xaero.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace map_cache_fuzzing {

namespace fs = std::filesystem;
namespace map = tervane_core::worlds::map;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::ImageData;
using tervane_plugin_api::map::SourceLink;
using tervane_plugin_api::map::TileKey;
using tervane_plugin_api::map::TileReply;
using tervane_plugin_api::map::TileRequest;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_api::plugin::FileStat;

constexpr std::size_t side = 256;

// "0,1,...,255,0,..." for `count` values.
std::string values(std::size_t count, std::size_t step) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += std::to_string((i * step) % 256);
  }
  return out;
}

// The text with its "@R" and "@C" marks widened, at most four of them.
std::string expand(std::string_view text) {
  static const std::string rgba = values(side * side * 4, 7);
  static const std::string coverage = values(side * side, 255);
  std::string out;
  int marks = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (marks < 4 && text[at] == '@' && at + 1 < text.size() && (text[at + 1] == 'R' || text[at + 1] == 'C')) {
      out += text[at + 1] == 'R' ? rgba : coverage;
      ++marks;
      ++at;
    } else {
      out += text[at];
    }
  }
  return out;
}

// The promise of a stored tile, checked apart from the reply's own check.
bool whole(const ImageData& image) {
  return image.width == side && image.height == side && image.rgba.size() == side * side * 4;
}

bool valid_tile(const TileReply& reply) {
  if (std::holds_alternative<TileReply::Empty>(reply.value)) return true;
  if (const auto* image = std::get_if<TileReply::Image>(&reply.value)) return whole(image->image);
  const auto& partial = std::get<TileReply::Partial>(reply.value);
  if (!whole(partial.image) || partial.coverage.size() != side * side || partial.unknown.size() > 64) return false;
  return std::ranges::all_of(partial.unknown, [](const std::string& name) { return name.size() <= 256; });
}

bool no_leftovers(const fs::path& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".tile") return false;
  }
  return !ec;
}

TileRequest seed_request(std::uint8_t mode) {
  TileRequest request;
  request.context.seed = (mode & 0x10) != 0 ? -42 : 8'675'309;
  request.context.game_version = "1.21";
  request.context.data_version = 3953;
  request.context.world = {WorldId::Seed{*request.context.seed, "1.21"}};
  request.key = {.plugin = "tervane.explorer",
                 .map = "biomes",
                 .world = request.context.world,
                 .dimension = {(mode & 0x20) != 0 ? Dimension::Kind::Nether : Dimension::Kind::Overworld, {}},
                 .level = static_cast<std::uint8_t>((mode >> 6) & 3),
                 .x = -3,
                 .z = 7};
  return request;
}

int seed_entry(std::uint8_t mode, std::string_view rest) {
  const std::string text = expand(rest);
  tervane_testkit::TempDir dir("map-cache-fuzz");
  const map::TileCache cache{dir.path() / "seed", map::seed_cache_budget};
  const auto request = seed_request(mode);
  const auto path = cache.path(request);
  if (!path || path->parent_path() != cache.dir) std::abort();
  const fs::path& file = *path;
  tervane_testkit::write_file(file, text);

  auto hit = cache.get(request);
  if (!hit) std::abort();
  auto parsed = tervane_json::read<TileReply>(text);
  const bool expected = text.size() <= map::seed_entry_limit && parsed && valid_tile(*parsed);
  if (hit->has_value() != expected) std::abort();
  const std::optional<TileReply>& entry = *hit;
  if (!entry) return 0;
  const TileReply& reply = *entry;
  if (!parsed || !(reply == *parsed)) std::abort();

  // Another key never finds this entry.
  auto other = request;
  other.key.x += 1;
  auto missed = cache.get(other);
  if (!missed || missed->has_value()) std::abort();

  if (!cache.put(request, reply)) std::abort();
  const auto compact = tervane_json::write_compact(reply);
  if (!compact || tervane_testkit::file_contents(file) != *compact) std::abort();
  auto again = cache.get(request);
  if (!again) std::abort();
  const std::optional<TileReply>& again_entry = *again;
  if (!again_entry || !(*again_entry == reply)) std::abort();
  if (!no_leftovers(cache.dir)) std::abort();
  return 0;
}

TileKey save_key(std::uint8_t mode) {
  return {.plugin = "tervane.explorer",
          .map = "surface",
          .world = {WorldId::Save{"game", "New World"}},
          .dimension = {(mode & 0x10) != 0 ? Dimension::Kind::End : Dimension::Kind::Overworld, {}},
          .level = static_cast<std::uint8_t>((mode >> 5) & 3),
          .x = -1,
          .z = 2};
}

std::vector<map::MapSource> region_sources() {
  return {{"saves/New World/region/r.-1.0.mca", FileStat{4096, 1'700'000'000'000}},
          {"saves/New World/region/r.-1.1.mca", std::nullopt}};
}

// A record's field: a member of an object, or by place in the positional form.
std::optional<tervane_json::ValueRef> field(tervane_json::ValueRef record, std::string_view name, std::size_t index,
                                            std::size_t fields) {
  if (record.is_object()) return record.find(name);
  if (record.is_array() && record.size() == fields) return record.at(index);
  return std::nullopt;
}

// Whether the entry's sources are exactly `sources`.
bool names_sources(tervane_json::ValueRef doc, const std::vector<map::MapSource>& sources) {
  auto stored = field(doc, "sources", 0, 2);
  if (!stored || !stored->is_array() || stored->size() != sources.size()) return false;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const auto one = stored->at(i);
    if (!one.is_array() || one.size() != 2 || one.at(0).as_string() != sources[i].first) return false;
    const auto stat = one.at(1);
    if (!sources[i].second) {
      if (!stat.is_null()) return false;
      continue;
    }
    const auto& stamp = sources[i].second;
    auto len = field(stat, "len", 0, 2);
    auto modified = field(stat, "modified_ms", 1, 2);
    if (!stamp || !len || !modified || len->as_u64() != stamp->len || modified->as_i64() != stamp->modified_ms)
      return false;
  }
  return true;
}

int sourced_entry(std::uint8_t mode, std::string_view rest) {
  const std::string text = expand(rest);
  tervane_testkit::TempDir dir("map-cache-fuzz");
  const map::SourcedCache cache{dir.path() / "map-cache", map::sourced_cache_budget};
  const auto key = save_key(mode);
  const auto sources = region_sources();
  auto file = cache.path(key);
  if (!file || file->parent_path() != cache.dir) std::abort();
  tervane_testkit::write_file(*file, text);

  auto hit = cache.get(key, sources);
  if (!hit) std::abort();
  if (!*hit) return 0;
  const TileReply reply = **hit;
  if (text.size() > map::sourced_entry_limit || !valid_tile(reply)) std::abort();
  auto doc = tervane_json::parse(text);
  if (!doc || !names_sources(doc->ref(), sources)) std::abort();
  auto stored_reply = field(doc->ref(), "reply", 1, 2);
  if (!stored_reply) std::abort();
  auto reread = tervane_json::read<TileReply>(*stored_reply);
  if (!reread || !(*reread == reply)) std::abort();

  // A changed, missing or added source is not the same files.
  auto longer = sources;
  longer[0].second->len += 1;
  auto newer = sources;
  newer[0].second->modified_ms += 1;
  auto appeared = sources;
  appeared[1].second = FileStat{0, 0};
  auto fewer = sources;
  fewer.pop_back();
  auto more = sources;
  more.push_back({"saves/New World/region/r.0.0.mca", std::nullopt});
  for (const auto& changed : {longer, newer, appeared, fewer, more}) {
    auto stale = cache.get(key, changed);
    if (!stale || stale->has_value()) std::abort();
  }

  if (!cache.put(key, sources, reply)) std::abort();
  auto again = cache.get(key, sources);
  if (!again || !*again || !(**again == reply)) std::abort();
  if (!no_leftovers(cache.dir)) std::abort();
  return 0;
}

std::vector<std::string> pieces(std::string_view text, std::size_t limit) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at <= text.size() && out.size() < limit) {
    auto end = text.find('\0', at);
    if (end == std::string_view::npos) end = text.size();
    out.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A folder name of the input as one path step inside the game, or none.
std::optional<std::string> step(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return std::nullopt;
  if (name.size() > 200) return std::nullopt;
  return std::string(name);
}

bool is_backup(std::string_view name) {
  return name.starts_with("backup") && std::ranges::all_of(name.substr(6), [](char c) { return c == '-'; });
}

bool listable(const std::string& name) {
  return tervane_text::is_valid_utf8(name) && !name.starts_with('.') && !is_backup(name);
}

// The real folders made under `folder` that the listing should name.
std::vector<std::string> expected_dirs(const fs::path& folder, const std::set<std::string>& made) {
  std::vector<std::string> out;
  for (const auto& name : made) {
    std::error_code ec;
    if (listable(name) && fs::is_directory(fs::symlink_status(folder / name, ec))) out.push_back(name);
  }
  return out;
}

int xaero_folders(std::uint8_t mode, std::string_view rest) {
  tervane_testkit::TempDir dir("map-cache-fuzz");
  const fs::path game = dir.path() / "game";
  const fs::path minimap = game / "xaero" / "minimap";
  const fs::path world_map = game / "xaero" / "world-map";
  fs::create_directories(minimap);
  fs::create_directories(world_map);
  fs::create_directories(dir.path() / "outside" / "mw$stolen");
  fs::create_directories(dir.path() / "outside" / "Multiplayer_elsewhere");

  // Pieces: minimap names, then "|", world-map names as "world" or "world/dimension/sub", then
  // "|", saves as "folder" or "folder=linked minimap".
  std::set<std::string> minimap_made;
  std::set<std::string> world_made;
  std::map<std::string, std::set<std::string>> subs_made;  // "world/dimension" to its sub-folders
  std::vector<std::string> saves;
  std::map<std::string, std::string> links;
  int part = 0;
  for (const auto& piece : pieces(rest, 24)) {
    if (piece == "|") {
      ++part;
      continue;
    }
    if (part == 0) {
      if (auto name = step(piece)) {
        std::error_code ec;
        fs::create_directories(minimap / *name, ec);
        if (!ec) minimap_made.insert(*name);
      }
    } else if (part == 1) {
      const auto first = piece.find('/');
      auto world = step(piece.substr(0, first));
      if (!world) continue;
      std::error_code ec;
      fs::create_directories(world_map / *world, ec);
      if (ec) continue;
      world_made.insert(*world);
      if (first == std::string::npos) continue;
      const auto second = piece.find('/', first + 1);
      if (second == std::string::npos) continue;
      auto dimension = step(piece.substr(first + 1, second - first - 1));
      auto sub = step(piece.substr(second + 1));
      if (!dimension || !sub) continue;
      fs::create_directories(world_map / *world / *dimension / *sub, ec);
      if (!ec) subs_made[*world + "/" + *dimension].insert(*sub);
    } else {
      const auto equals = piece.find('=');
      const auto folder = piece.substr(0, equals);
      if (folder.empty() || std::ranges::find(saves, folder) != saves.end()) continue;
      saves.push_back(folder);
      if (equals != std::string::npos) links[folder] = piece.substr(equals + 1);
    }
  }
  // Links inside the Xaero folders lead out of the game; none is ever listed.
  std::error_code ec;
  if ((mode & 0x10) != 0) fs::create_directory_symlink(dir.path() / "outside", minimap / "Linked", ec);
  if ((mode & 0x20) != 0 && !world_made.empty()) {
    const auto& world = *world_made.begin();
    fs::remove_all(world_map / world / "null", ec);
    fs::create_directory_symlink(dir.path() / "outside", world_map / world / "null", ec);
    subs_made.erase(world + "/null");
  }
  if ((mode & 0x40) != 0) fs::create_directory_symlink(dir.path() / "outside", minimap / "Multiplayer_linked", ec);

  const auto listed = map::xaero::minimap_dirs(game);
  if (listed != expected_dirs(minimap, minimap_made)) std::abort();
  if (!std::ranges::is_sorted(listed)) std::abort();

  const auto maps = map::xaero::world_map_ids(game);
  const auto worlds_listed = expected_dirs(world_map, world_made);
  if (maps.size() != worlds_listed.size()) std::abort();
  for (const auto& world : worlds_listed) {
    const auto found = maps.find(world);
    if (found == maps.end()) std::abort();
    std::vector<std::string> ids;
    for (const std::string dimension : {"null", "DIM-1", "DIM1"}) {
      std::string at = world;
      at += '/';
      at += dimension;
      const auto subs = subs_made.find(at);
      if (subs == subs_made.end()) continue;
      at += '/';
      for (const auto& sub : expected_dirs(world_map / world / dimension, subs->second)) {
        if (sub.starts_with("mw$")) ids.push_back(at + sub);
      }
    }
    if (found->second != ids) std::abort();
  }

  std::vector<map::WorldMapContext> worlds;
  for (const auto& folder : saves) {
    map::WorldMapContext world;
    world.context.world = {WorldId::Save{"game", folder}};
    world.name = folder;
    world.xaero_suggestion = "stale";
    worlds.push_back(std::move(world));
  }
  map::xaero::attach(worlds, "game", listed, maps, links);

  std::set<std::string> used;
  std::size_t at = 0;
  for (const auto& folder : saves) {
    const auto& world = worlds.at(at++);
    const auto* save = std::get_if<WorldId::Save>(&world.context.world.value);
    if (save == nullptr || save->folder != folder) std::abort();
    const auto link = links.find(folder);
    const bool linked = link != links.end() && std::ranges::find(listed, link->second) != listed.end();
    if (linked) {
      used.insert(link->second);
      if (world.context.links.empty() || world.context.links.front().kind != SourceLink::Kind::XaeroMinimap ||
          world.context.links.front().text != link->second)
        std::abort();
      const auto found = maps.find(link->second);
      const std::size_t world_maps = found == maps.end() ? 0 : found->second.size();
      if (world.context.links.size() != 1 + world_maps) std::abort();
      continue;
    }
    if (!world.context.links.empty()) std::abort();
    const bool same =
        !folder.starts_with(map::xaero::server_prefix) && std::ranges::find(listed, folder) != listed.end();
    if (world.xaero_suggestion != (same ? std::optional<std::string>(folder) : std::nullopt)) std::abort();
  }
  for (const auto& name : listed) {
    if (!name.starts_with(map::xaero::server_prefix) || used.contains(name)) continue;
    const auto& world = worlds.at(at++);
    const auto* server = std::get_if<WorldId::Server>(&world.context.world.value);
    if (server == nullptr || server->instance != "game" || "Multiplayer_" + server->address != name) std::abort();
    for (const auto& link : world.context.links) {
      if (link.kind == SourceLink::Kind::XaeroMinimap && link.text != name) std::abort();
      if (link.kind == SourceLink::Kind::XaeroWorldMap && !link.text.starts_with(name + "/")) std::abort();
    }
  }
  if (at != worlds.size()) std::abort();
  return 0;
}

// Java's String.hashCode of the UTF-16 form of valid UTF-8 text.
std::int64_t java_hash(std::string_view text) {
  std::uint32_t hash = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    std::uint32_t c = 0;
    std::size_t length = 1;
    if (byte < 0x80) {
      c = byte;
    } else if (byte < 0xE0) {
      c = byte & 0x1F;
      length = 2;
    } else if (byte < 0xF0) {
      c = byte & 0x0F;
      length = 3;
    } else {
      c = byte & 0x07;
      length = 4;
    }
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += length;
    if (c >= 0x10000) {
      hash = hash * 31 + (0xD800 + ((c - 0x10000) >> 10));
      hash = hash * 31 + (0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      hash = hash * 31 + c;
    }
  }
  return static_cast<std::int32_t>(hash);
}

std::optional<std::int64_t> decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr std::uint64_t top = std::uint64_t{1} << 63;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (top - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (negative) return value == top ? INT64_MIN : -static_cast<std::int64_t>(value);
  if (value == top) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

int seed_text(std::string_view rest) {
  const auto seed = map::seeds::parse_seed(rest);
  const auto trimmed = tervane_text::trim(rest);
  if (trimmed.empty()) {
    if (seed) std::abort();
    return 0;
  }
  if (!seed) std::abort();
  if (const auto number = decimal(trimmed)) {
    if (*seed != *number) std::abort();
  } else if (tervane_text::is_valid_utf8(trimmed)) {
    if (*seed != java_hash(trimmed)) std::abort();
  }
  // The same seed whatever white space surrounds the text.
  if (map::seeds::parse_seed(" " + std::string(rest) + "\t\n") != seed) std::abort();
  return 0;
}

// One database for the run, made and migrated once, with the game the rows belong to.
const fs::path& database() {
  static const tervane_testkit::TempDir dir("map-store-fuzz");
  static const fs::path db = [] {
    auto path = dir.path() / "launcher.db";
    auto connection = tervane_core::storage::database::open(path);
    if (!connection) std::abort();
    if (!connection->run(
            "INSERT INTO instances (position,id,name,game_version,loader,favorite,created_at,"
            "play_seconds,installed,jvm_arguments) VALUES (0,'game','game','1.21','vanilla',0,0,0,1,'[]')"))
      std::abort();
    return path;
  }();
  return db;
}

int annotation_row(std::string_view rest) {
  namespace annotations = map::annotations;
  const auto& db = database();
  {
    auto connection = tervane_core::storage::database::open(db);
    if (!connection || !connection->run("DELETE FROM world_map_annotations")) std::abort();
  }
  const WorldId world{WorldId::Save{"game", "World"}};
  const Dimension dimension{};
  annotations::Annotation kept{.id = 0,
                               .world = world,
                               .dimension = dimension,
                               .kind = annotations::AnnotationKind::Route,
                               .name = "Road home",
                               .color = {200, 30, 7},
                               .points = {{0.5, -12.25}, {100, 3e6}},
                               .linked_source = std::nullopt,
                               .linked_raw_id = std::nullopt};
  auto damaged = kept;
  damaged.kind = annotations::AnnotationKind::Marker;
  damaged.name = "Base";
  damaged.points = {{1, 2}};
  auto damaged_id = annotations::put(db, "game", damaged);
  auto kept_id = annotations::put(db, "game", kept);
  if (!damaged_id || !kept_id) std::abort();
  kept.id = *kept_id;

  const auto parts = pieces(rest, 7);
  const auto part = [&](std::size_t i) -> std::optional<std::string> {
    return i < parts.size() ? std::optional<std::string>(parts[i]) : std::nullopt;
  };
  std::int64_t color = 0;
  if (auto text = part(2)) color = static_cast<std::int64_t>(std::strtoll(text->c_str(), nullptr, 10));
  {
    auto connection = tervane_core::storage::database::open(db);
    // A hand edit need not keep the table's checks.
    if (!connection || !connection->execute("PRAGMA ignore_check_constraints = ON")) std::abort();
    auto changed = connection->run(
        "UPDATE world_map_annotations SET kind=?2,name=?3,color=?4,points=?5,linked_source=?6,linked_raw_id=?7 "
        "WHERE id=?1",
        *damaged_id, part(0).value_or("marker"), part(1).value_or("Base"), color, part(3).value_or("[]"), part(4),
        part(5));
    if (!changed) std::abort();
  }

  auto listed = annotations::list(db, "game", world, dimension);
  const auto kind = part(0).value_or("marker");
  if (listed && kind != "marker" && kind != "route") std::abort();
  if (!listed) {
    if (listed.error().message().empty()) std::abort();
    return 0;
  }
  if (listed->size() != 2 || (*listed)[0].id != *damaged_id || !((*listed)[1] == kept)) std::abort();
  const auto& read = (*listed)[0];
  if (read.kind != (kind == "marker" ? annotations::AnnotationKind::Marker : annotations::AnnotationKind::Route))
    std::abort();
  if (read.world != world || read.dimension != dimension || read.linked_source != part(4) ||
      read.linked_raw_id != part(5))
    std::abort();
  if (color >= 0 && color < (1 << 24) &&
      read.color != std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(color >> 16),
                                                static_cast<std::uint8_t>(color >> 8),
                                                static_cast<std::uint8_t>(color)})
    std::abort();

  // A row the editor would accept saves back and reads again as it was.
  auto saved = annotations::put(db, "game", read);
  if (!saved) {
    if (saved.error().message().empty()) std::abort();
    return 0;
  }
  if (*saved != read.id) std::abort();
  auto again = annotations::list(db, "game", world, dimension);
  if (!again || again->size() != 2 || !((*again)[0] == read) || !((*again)[1] == kept)) std::abort();
  return 0;
}

}  // namespace map_cache_fuzzing

namespace fuzz_targets {

int map_cache_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace map_cache_fuzzing;
  if (size < 1) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] & 3) {
    case 0: return seed_entry(data[0], rest);
    case 1: return sourced_entry(data[0], rest);
    case 2: return xaero_folders(data[0], rest);
    default: return (data[0] & 4) != 0 ? annotation_row(rest) : seed_text(rest);
  }
}

}  // namespace fuzz_targets
