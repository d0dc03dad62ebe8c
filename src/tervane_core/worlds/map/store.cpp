/*
 * Stores a game's map annotations, its seed worlds and its links from save folders to Xaero
 * folders in a SQLite database. The functions share no state: each opens its own connection, runs
 * its statements and passes failures back as values. No tables are created here, so the schema has
 * to exist beforehand. Writes are tied to a known instance, and reads check the stored column
 * types before they trust a row. Worlds and dimensions are matched by their JSON text, which `put`
 * and `list` build through the same helper.
 */
#include "tervane_core/worlds/map/store.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "tervane_json/json.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::map {

using storage::Database;
using storage::SqlResult;
using tervane_plugin_api::map::SourceLink;

namespace {

// Creates the database file if it is missing, and waits up to five seconds for another
// connection's lock before giving up.
SqlResult<Database> connect(const std::filesystem::path& db) {
  return Database::open(db, {.create = true, .read_only = false, .busy_timeout = std::chrono::seconds(5)});
}

// SQLite's SQLITE_MISMATCH; its header stays with the storage wrapper.
constexpr int type_mismatch = 20;

// SQLite keeps whatever a damaged or hand-edited row holds, and reading a text as a number gives
// 0: such a row fails the read instead of showing up as seed 0 or a black marker. `types` holds
// the `typeof` of each checked column, from `first` on; "text?" also takes null.
std::optional<storage::SqliteError> mistyped(const storage::Statement& row, int first,
                                             std::initializer_list<std::string_view> types) {
  // The query has to select its `typeof` columns side by side and in the order of `types`, since
  // the two are walked together.
  int column = first;
  for (const auto wanted : types) {
    const auto stored = row.column_text(column++);
    if (stored == wanted || (wanted == "text?" && (stored == "text" || stored == "null"))) continue;
    return storage::SqliteError(type_mismatch,
                                fmt::format("a stored world map value is {}, not {}", stored, wanted.substr(0, 4)));
  }
  return std::nullopt;
}

}  // namespace

namespace annotations {

namespace {

// These words are stored in the table, and `list` accepts no others, so changing one makes
// existing rows unreadable.
std::string_view kind_text(AnnotationKind kind) { return kind == AnnotationKind::Marker ? "marker" : "route"; }

// Returns the first broken rule, or nothing when the annotation may be stored. The name limit
// counts code points, so accented or non-Latin names are not cut short by their byte length.
std::optional<AnnotationError> check(const Annotation& annotation) {
  if (tervane_text::is_blank(annotation.name) || tervane_text::code_points(annotation.name).size() > name_limit)
    return AnnotationError::invalid("name");
  const auto count = annotation.points.size();
  // A marker is exactly one point and a route needs at least two; the point limit applies to both.
  const bool fits = annotation.kind == AnnotationKind::Marker ? count == 1 : count >= 2;
  if (count == 0 || count > point_limit || !fits) return AnnotationError::invalid("points");
  for (const auto& point : annotation.points) {
    for (const double c : {point.x, point.z}) {
      // NaN compares false with any limit and would slip past the second test, hence the separate
      // check for finite values.
      if (!std::isfinite(c) || std::abs(c) > coordinate_limit) return AnnotationError::invalid("coordinates");
    }
  }
  // A link needs both its source and its raw id; one without the other is refused.
  if (annotation.linked_source.has_value() != annotation.linked_raw_id.has_value())
    return AnnotationError::invalid("link");
  return std::nullopt;
}

// A save or server world belongs to one game; a seed world to none.
bool belongs(std::string_view instance, const WorldId& world) {
  if (const auto* save = std::get_if<WorldId::Save>(&world.value)) return save->instance == instance;
  if (const auto* server = std::get_if<WorldId::Server>(&world.value)) return server->instance == instance;
  return true;
}

// The world and dimension as the JSON text held in their columns.
struct Keys {
  std::string world;
  std::string dimension;
};

// `list` finds rows by comparing this text for equality, so a change in how either type is written
// would hide the annotations already stored.
AnnotationResult<Keys> keys(const WorldId& world, const Dimension& dimension) {
  auto world_text = tervane_json::write_compact(world);
  if (!world_text) return std::unexpected(AnnotationError::json(world_text.error()));
  auto dimension_text = tervane_json::write_compact(dimension);
  if (!dimension_text) return std::unexpected(AnnotationError::json(dimension_text.error()));
  return Keys{std::move(*world_text), std::move(*dimension_text)};
}

// Packs red, green and blue into one number: {18, 52, 86} gives 18 * 65,536 + 52 * 256 + 86 =
// 1,193,046. `list` takes it apart again.
std::int64_t packed(const std::array<std::uint8_t, 3>& color) {
  return std::int64_t{color[0]} * 65'536 + std::int64_t{color[1]} * 256 + color[2];
}

}  // namespace

// Only refused input gets the prefix; other errors show their own text.
std::string AnnotationError::message() const {
  if (kind_ == Kind::Invalid) return fmt::format("invalid map annotation: {}", detail_);
  return detail_;
}

// Inserts when the id is 0 and otherwise updates that row; either way the result is the row's id.
AnnotationResult<std::int64_t> put(const std::filesystem::path& db, std::string_view instance,
                                   const Annotation& annotation) {
  // Both refusals come before the connection, so a bad annotation never opens or creates a
  // database.
  if (auto refused = check(annotation)) return std::unexpected(*refused);
  if (!belongs(instance, annotation.world))
    return std::unexpected(AnnotationError::invalid("world belongs to another instance"));
  auto connection = connect(db);
  if (!connection) return std::unexpected(AnnotationError::database(connection.error()));
  auto exists = connection->prepare("SELECT EXISTS(SELECT 1 FROM instances WHERE id = ?1)");
  if (!exists) return std::unexpected(AnnotationError::database(exists.error()));
  if (auto bound = exists->bind(1, instance); !bound) return std::unexpected(AnnotationError::database(bound.error()));
  auto row = exists->step();
  if (!row) return std::unexpected(AnnotationError::database(row.error()));
  // `EXISTS` yields a row in either case, so the 0 or 1 in its column is the answer, not whether a
  // row came back.
  if (!*row || exists->column_int64(0) == 0) return std::unexpected(AnnotationError::invalid("unknown instance"));

  auto key = keys(annotation.world, annotation.dimension);
  if (!key) return std::unexpected(key.error());
  auto points = tervane_json::write_compact(annotation.points);
  if (!points) return std::unexpected(AnnotationError::json(points.error()));
  const auto kind = kind_text(annotation.kind);
  const auto color = packed(annotation.color);

  if (annotation.id == 0) {
    auto inserted = connection->run(
        "INSERT INTO world_map_annotations "
        "(instance,world,dimension,kind,name,color,points,linked_source,linked_raw_id) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)",
        instance, key->world, key->dimension, kind, annotation.name, color, *points, annotation.linked_source,
        annotation.linked_raw_id);
    if (!inserted) return std::unexpected(AnnotationError::database(inserted.error()));
    // SQLite keeps this value per connection, so an insert made elsewhere at the same time cannot
    // change it.
    return connection->last_insert_rowid();
  }
  // The game is part of the condition, so an annotation never moves to another game.
  auto updated = connection->run(
      "UPDATE world_map_annotations SET world=?3,dimension=?4,kind=?5,name=?6,color=?7,points=?8,"
      "linked_source=?9,linked_raw_id=?10 WHERE id=?1 AND instance=?2",
      annotation.id, instance, key->world, key->dimension, kind, annotation.name, color, *points,
      annotation.linked_source, annotation.linked_raw_id);
  if (!updated) return std::unexpected(AnnotationError::database(updated.error()));
  // SQLite counts matched rows even if their values stay the same, so zero means that no row has
  // this id within this instance, not that nothing was different.
  if (connection->changes() == 0)
    return std::unexpected(AnnotationError::invalid("annotation does not belong to instance"));
  return annotation.id;
}

// Returns the annotations of one world and dimension in id order. A single damaged row fails the
// whole call and drops what was gathered, so the caller never gets a list with silent gaps.
AnnotationResult<std::vector<Annotation>> list(const std::filesystem::path& db, std::string_view instance,
                                               const WorldId& world, const Dimension& dimension) {
  if (!belongs(instance, world)) return std::unexpected(AnnotationError::invalid("world belongs to another instance"));
  auto key = keys(world, dimension);
  if (!key) return std::unexpected(key.error());
  auto connection = connect(db);
  if (!connection) return std::unexpected(AnnotationError::database(connection.error()));
  auto rows = connection->prepare(
      "SELECT id,kind,name,color,points,linked_source,linked_raw_id,typeof(kind),typeof(name),typeof(color),"
      "typeof(points),typeof(linked_source),typeof(linked_raw_id) FROM world_map_annotations "
      "WHERE instance=?1 AND world=?2 AND dimension=?3 ORDER BY id");
  if (!rows) return std::unexpected(AnnotationError::database(rows.error()));
  if (auto bound = rows->bind_all(instance, key->world, key->dimension); !bound)
    return std::unexpected(AnnotationError::database(bound.error()));
  std::vector<Annotation> found;
  for (;;) {
    auto row = rows->step();
    if (!row) return std::unexpected(AnnotationError::database(row.error()));
    if (!*row) break;
    // Columns 0 to 6 hold the values and the types start at 7. The id has no type column, so the
    // six types belong to columns 1 to 6.
    if (auto wrong = mistyped(*rows, 7, {"text", "text", "integer", "text", "text?", "text?"}))
      return std::unexpected(AnnotationError::database(*wrong));
    Annotation annotation;
    annotation.id = rows->column_int64(0);
    const auto kind = rows->column_text(1);
    if (kind == "marker") {
      annotation.kind = AnnotationKind::Marker;
    } else if (kind == "route") {
      annotation.kind = AnnotationKind::Route;
    } else {
      return std::unexpected(AnnotationError::invalid("stored kind"));
    }
    annotation.name = rows->column_text(2);
    const auto color = rows->column_int64(3);
    // Reverses `packed`: 1,193,046 / 65,536 is 18, 1,193,046 / 256 is 4,660 and leaves 52 modulo
    // 256, and the number itself leaves 86.
    annotation.color = {static_cast<std::uint8_t>((color / 65'536) % 256),
                        static_cast<std::uint8_t>((color / 256) % 256), static_cast<std::uint8_t>(color % 256)};
    auto points = tervane_json::read<std::vector<MapPoint>>(rows->column_text(4));
    if (!points) return std::unexpected(AnnotationError::json(points.error()));
    annotation.points = std::move(*points);
    annotation.linked_source = rows->column_optional_text(5);
    annotation.linked_raw_id = rows->column_optional_text(6);
    // The row matched on the JSON of these arguments, so they are copied instead of being parsed
    // back.
    annotation.world = world;
    annotation.dimension = dimension;
    found.push_back(std::move(annotation));
  }
  return found;
}

// True when a row was deleted, false when this instance has none with that id. Stored ids are
// positive, so zero and below are refused without opening the database.
AnnotationResult<bool> remove(const std::filesystem::path& db, std::string_view instance, std::int64_t id) {
  if (id <= 0) return std::unexpected(AnnotationError::invalid("id"));
  auto connection = connect(db);
  if (!connection) return std::unexpected(AnnotationError::database(connection.error()));
  auto removed = connection->run("DELETE FROM world_map_annotations WHERE id=?1 AND instance=?2", id, instance);
  if (!removed) return std::unexpected(AnnotationError::database(removed.error()));
  return connection->changes() > 0;
}

// Adds up the straight stretches between neighbouring points: (0, 0), (3, 4), (3, 10) gives 5 + 6
// = 11. With no point or a single one the loop does not run and the length is 0.
double route_length(const std::vector<MapPoint>& points) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    length += std::hypot(points[i].x - points[i - 1].x, points[i].z - points[i - 1].z);
  }
  return length;
}

}  // namespace annotations

namespace seeds {

// Blank text gives no seed, a whole number that fits 64 bits gives itself, and anything else is
// hashed as text.
std::optional<std::int64_t> parse_seed(std::string_view text) {
  const auto trimmed = tervane_text::trim(text);
  if (trimmed.empty()) return std::nullopt;
  // An optional sign and ASCII digits only; from_chars takes a minus sign but no plus sign.
  const std::string_view number = trimmed.front() == '+' ? trimmed.substr(1) : trimmed;
  // Skips a minus sign only when no plus came before it. For "+-5" the minus stays among the
  // digits, so the text is hashed and not read as -5.
  const auto digits = number.substr(number.starts_with('-') && trimmed.front() != '+' ? 1 : 0);
  if (!digits.empty() && std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Digits that overflow, such as 9223372036854775808, fail here and go on to the hash.
    if (error == std::errc{} && end == number.data() + number.size()) return value;
  }
  // Java's String.hashCode over UTF-16 code units, in wrapping 32-bit arithmetic.
  std::uint32_t hash = 0;
  // For "ab" the hash is 97 * 31 + 98 = 3,105.
  for (const char32_t c : tervane_text::code_points(trimmed)) {
    // Java sees characters above U+FFFF as two code units, so both halves are hashed in turn:
    // U+1F600 becomes 0xD83D and then 0xDE00.
    if (c >= 0x10000) {
      const auto v = c - 0x10000;
      hash = hash * 31 + (0xD800 + (v >> 10));
      hash = hash * 31 + (0xDC00 + (v & 0x3FF));
    } else {
      hash = hash * 31 + c;
    }
  }
  // Goes through the signed 32-bit type first, so a hash of 0xFFFFFFFF becomes -1 and not
  // 4,294,967,295.
  return static_cast<std::int64_t>(static_cast<std::int32_t>(hash));
}

// Success does not mean that a row was added: an unknown instance selects nothing to insert, and a
// row that breaks a uniqueness rule of the table is skipped.
SqlResult<void> save(const std::filesystem::path& db, std::string_view instance, std::int64_t seed,
                     std::string_view version) {
  auto connection = connect(db);
  if (!connection) return std::unexpected(connection.error());
  return connection->run(
      "INSERT OR IGNORE INTO world_map_seeds (instance,seed,version) "
      "SELECT ?1,?2,?3 WHERE EXISTS (SELECT 1 FROM instances WHERE id = ?1)",
      instance, seed, version);
}

// Rebuilds a map context for each stored seed, in rowid order. As in `list`, one mistyped row
// fails the whole call.
SqlResult<std::vector<WorldMapContext>> load(const std::filesystem::path& db, std::string_view instance) {
  auto connection = connect(db);
  if (!connection) return std::unexpected(connection.error());
  auto rows = connection->prepare(
      "SELECT seed,version,typeof(seed),typeof(version) FROM world_map_seeds WHERE instance=?1 ORDER BY rowid");
  if (!rows) return std::unexpected(rows.error());
  if (auto bound = rows->bind(1, instance); !bound) return std::unexpected(bound.error());
  std::vector<WorldMapContext> worlds;
  for (;;) {
    auto row = rows->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    if (auto wrong = mistyped(*rows, 2, {"integer", "text"})) return std::unexpected(*wrong);
    const auto seed = rows->column_int64(0);
    auto version = rows->column_text(1);
    WorldMapContext world;
    // The seed and version go into the world's identity and also into the context's own fields, so
    // the two must be kept in step.
    world.context.world = {WorldId::Seed{seed, version}};
    world.context.seed = seed;
    world.context.game_version = version;
    // Marks the context as coming from a stored seed, with the origin carried as the link's
    // numeric value.
    world.context.links = {SourceLink{
        .kind = SourceLink::Kind::Generator, .text = {}, .value = static_cast<std::uint8_t>(SeedOrigin::Stored)}};
    world.name = fmt::format("{} ({})", seed, version);
    worlds.push_back(std::move(world));
  }
  return worlds;
}

// Unlike `save`, a conflicting row is replaced, so linking again overwrites the earlier choice. An
// unknown instance again inserts nothing and still succeeds.
SqlResult<void> link(const std::filesystem::path& db, std::string_view instance, std::string_view folder,
                     std::string_view xaero_dir) {
  auto connection = connect(db);
  if (!connection) return std::unexpected(connection.error());
  return connection->run(
      "INSERT OR REPLACE INTO world_map_links (instance,folder,xaero_dir) "
      "SELECT ?1,?2,?3 WHERE EXISTS (SELECT 1 FROM instances WHERE id = ?1)",
      instance, folder, xaero_dir);
}

// Maps each save folder to its Xaero folder. The query sets no order, but the map sorts by folder;
// if a folder occurred twice, the row read last would win.
SqlResult<std::map<std::string, std::string>> links(const std::filesystem::path& db, std::string_view instance) {
  auto connection = connect(db);
  if (!connection) return std::unexpected(connection.error());
  auto rows = connection->prepare(
      "SELECT folder,xaero_dir,typeof(folder),typeof(xaero_dir) FROM world_map_links WHERE instance = ?1");
  if (!rows) return std::unexpected(rows.error());
  if (auto bound = rows->bind(1, instance); !bound) return std::unexpected(bound.error());
  std::map<std::string, std::string> found;
  for (;;) {
    auto row = rows->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    if (auto wrong = mistyped(*rows, 2, {"text", "text"})) return std::unexpected(*wrong);
    found.insert_or_assign(rows->column_text(0), rows->column_text(1));
  }
  return found;
}

}  // namespace seeds

}  // namespace tervane_core::worlds::map
