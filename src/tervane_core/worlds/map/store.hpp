// The world map's rows in "launcher.db": the player's annotations (markers and routes), the seeds
// entered for worlds without a save, and the links of saves to Xaero minimap folders. Every call
// opens its own connection (waiting up to 5 seconds on a locked database) and closes it before it
// returns; the tables are made by the database's migration. World ids and dimensions are stored
// as compact JSON and compared as text, so one value always gives the same text.
//
//   auto id = annotations::put(db, "game", marker);           // inserts while marker.id is 0
//   auto shown = annotations::list(db, "game", world, dimension);
//   seeds::save(db, "game", *seeds::parse_seed(" -42 "), "1.21");
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/storage/sqlite.hpp"
#include "tervane_json/error.hpp"
#include "tervane_plugin_api/map.hpp"

namespace tervane_core::worlds::map {

using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::map::WorldContext;
using tervane_plugin_api::map::WorldId;

// Where a world's seed came from; carried as the value of its generator source link.
enum class SeedOrigin : std::uint8_t { LevelDat, GenSettings, Stored };

// One mappable world of a game, as the world list shows it.
struct WorldMapContext {
  WorldContext context;
  std::string name;
  std::optional<std::array<std::int64_t, 3>> spawn;
  std::optional<std::string> xaero_suggestion;  // a minimap folder named like the save, while unlinked
  bool operator==(const WorldMapContext&) const = default;
};

namespace annotations {

enum class AnnotationKind : std::uint8_t { Marker, Route };

inline constexpr std::size_t name_limit = 64;
inline constexpr std::size_t point_limit = 4'096;
inline constexpr double coordinate_limit = 30'000'000;

struct Annotation {
  std::int64_t id = 0;  // 0 until stored
  WorldId world;
  Dimension dimension;
  AnnotationKind kind = AnnotationKind::Marker;
  std::string name;
  std::array<std::uint8_t, 3> color{};  // red, green, blue
  std::vector<MapPoint> points;         // a marker has one, a route two or more
  // The map object the annotation was saved from: both or neither.
  std::optional<std::string> linked_source;
  std::optional<std::string> linked_raw_id;
  bool operator==(const Annotation&) const = default;
};

class AnnotationError {
 public:
  enum class Kind : std::uint8_t { Invalid, Database, Json };
  static AnnotationError invalid(std::string reason) { return {Kind::Invalid, std::move(reason)}; }
  static AnnotationError database(const storage::SqliteError& error) { return {Kind::Database, error.message()}; }
  static AnnotationError json(const tervane_json::JsonError& error) { return {Kind::Json, error.message()}; }

  Kind kind() const noexcept { return kind_; }
  // The reason of `Invalid` ("name", "points", ...), the database's or the JSON layer's text.
  const std::string& detail() const noexcept { return detail_; }
  std::string message() const;

 private:
  AnnotationError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

template <class T>
using AnnotationResult = std::expected<T, AnnotationError>;

// Inserts (id 0) or updates the game's row; the row id.
AnnotationResult<std::int64_t> put(const std::filesystem::path& db, std::string_view instance,
                                   const Annotation& annotation);
// The game's annotations of the world and dimension, oldest first.
AnnotationResult<std::vector<Annotation>> list(const std::filesystem::path& db, std::string_view instance,
                                               const WorldId& world, const Dimension& dimension);
// Whether a row of the game was deleted.
AnnotationResult<bool> remove(const std::filesystem::path& db, std::string_view instance, std::int64_t id);

// Blocks along the route.
double route_length(const std::vector<MapPoint>& points);

}  // namespace annotations

namespace seeds {

// The seed the game makes of the seed field's text: the number itself, or the text's Java
// string hash; none for a blank text.
std::optional<std::int64_t> parse_seed(std::string_view text);

// Unknown games store nothing, silently.
storage::SqlResult<void> save(const std::filesystem::path& db, std::string_view instance, std::int64_t seed,
                              std::string_view version);
// The stored seeds as worlds, in the order first saved.
storage::SqlResult<std::vector<WorldMapContext>> load(const std::filesystem::path& db, std::string_view instance);
// Links a save folder to a Xaero minimap folder, replacing an earlier link.
storage::SqlResult<void> link(const std::filesystem::path& db, std::string_view instance, std::string_view folder,
                              std::string_view xaero_dir);
// Save folder to Xaero minimap folder.
storage::SqlResult<std::map<std::string, std::string>> links(const std::filesystem::path& db,
                                                             std::string_view instance);

}  // namespace seeds

}  // namespace tervane_core::worlds::map
