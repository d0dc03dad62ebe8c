// The map roles: base maps drawn tile by tile and overlays of objects over them, with the records
// that travel with them. The world-map store keeps tile replies, world ids, dimensions and point
// lists as JSON, so those forms outlive a run and are fixed:
//
//   WorldId    {"Save":{"instance":"a","folder":"w"}}, {"Server":{...,"address":..}},
//   {"Seed":{"seed":1,"version":"1.21"}} Dimension  "Overworld", "Nether", "End", {"Custom":"mod:dim"} TileReply
//   {"Image":{"width":..,"height":..,"rgba":[..]}}, {"Partial":{"image":..,"coverage":[..],"unknown":[..]}}, "Empty"
//   MapPoint   {"x":1.0,"z":2.0} (also read from [x, z])
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tervane_json/record.hpp"
#include "tervane_json/variant.hpp"
#include "tervane_plugin_api/map_icon.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_api::map {

using plugin::HostContext;
using plugin::PluginResult;

// Which world a map shows; ordered by kind, then field by field (texts bytewise).
struct WorldId {
  struct Save {
    std::string instance;
    std::string folder;
    auto operator<=>(const Save&) const = default;
  };
  struct Server {
    std::string instance;
    std::string address;
    auto operator<=>(const Server&) const = default;
  };
  struct Seed {
    std::int64_t seed = 0;
    std::string version;
    auto operator<=>(const Seed&) const = default;
  };
  using Value = std::variant<Save, Server, Seed>;
  Value value;
  auto operator<=>(const WorldId&) const = default;
};

// Overworld < Nether < End < Custom (custom ones by their text).
struct Dimension {
  enum class Kind : std::uint8_t { Overworld, Nether, End, Custom };
  Kind kind = Kind::Overworld;
  std::string custom;  // Custom only
  auto operator<=>(const Dimension&) const = default;
};

// One data source of a world; the Xaero world-map kind names a multiworld folder ("…/mw$…"), the
// minimap kind a folder under "xaero/minimap", the generator kind where the seed came from.
struct SourceLink {
  enum class Kind : std::uint8_t { SaveFolder, ServerFolder, XaeroWorldMap, Generator, XaeroMinimap };
  Kind kind = Kind::SaveFolder;
  std::string text;        // every kind but the generator
  std::uint8_t value = 0;  // the generator
  bool operator==(const SourceLink&) const = default;
};

struct WorldContext {
  std::optional<std::int64_t> seed;
  WorldId world;
  std::vector<SourceLink> links;
  std::optional<std::string> game_version;
  Dimension dimension;
  std::optional<std::int32_t> data_version;
  bool operator==(const WorldContext&) const = default;
};

struct TileKey {
  std::string plugin;
  std::string map;
  WorldId world;
  Dimension dimension;
  std::uint8_t level = 0;
  std::int32_t x = 0;
  std::int32_t z = 0;
  auto operator<=>(const TileKey&) const = default;
};

inline constexpr std::uint32_t tile_size = 256;

struct TileRequest {
  WorldContext context;
  TileKey key;
  std::uint32_t size = tile_size;
};

struct ImageData {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top, 4 bytes a pixel
  bool operator==(const ImageData&) const = default;
};

struct TileReply {
  struct Image {
    ImageData image;
    bool operator==(const Image&) const = default;
  };
  struct Partial {
    ImageData image;
    std::vector<std::uint8_t> coverage;  // one byte a pixel
    std::vector<std::string> unknown;    // inputs that could not be used
    bool operator==(const Partial&) const = default;
  };
  struct Empty {
    bool operator==(const Empty&) const = default;
  };
  std::variant<Image, Partial, Empty> value;

  // 256 × 256 images with their full pixel data; partial answers with full coverage, at most 64
  // unknown inputs of at most 256 bytes each.
  bool is_valid() const;
  bool operator==(const TileReply&) const = default;
};

struct MapPoint {
  double x = 0;
  double z = 0;
  bool operator==(const MapPoint&) const = default;
};

struct BaseMapInfo {
  std::string id;
  std::string title;  // a message id of the interface catalogue
  std::vector<Dimension> dimensions;
  std::vector<std::uint8_t> levels;
  bool operator==(const BaseMapInfo&) const = default;
};

// A point drawn without a picture.
inline constexpr MapIcon no_icon = static_cast<MapIcon>(255);

struct OverlayInfo {
  std::string id;
  std::string title;
  std::vector<Dimension> dimensions;
  std::vector<plugin::SettingField> create_fields;  // empty: the layer takes no new objects
  std::string group;
  std::optional<std::uint32_t> largest_scale;  // blocks per pixel; 16 when none
  bool estimated = false;                      // exact positions, guessed room for them
  std::optional<MapIcon> icon;
  bool operator==(const OverlayInfo&) const = default;
};

// What an object draws: plug-ins of this build give points, routes and cells.
struct MapObjectKind {
  struct Point {
    MapPoint position;
    MapIcon icon = no_icon;
    bool operator==(const Point&) const = default;
  };
  struct Position {
    double x = 0;
    double z = 0;
    bool operator==(const Position&) const = default;
  };
  struct Route {
    std::vector<MapPoint> points;
    bool operator==(const Route&) const = default;
  };
  struct Area {
    std::vector<MapPoint> points;
    bool operator==(const Area&) const = default;
  };
  struct Text {
    std::string text;
    double x = 0;
    double z = 0;
    bool operator==(const Text&) const = default;
  };
  struct Cell {
    MapPoint corner;
    float weight = 1;  // 0 to 1
    bool operator==(const Cell&) const = default;
  };
  struct Cells {
    std::vector<Cell> cells;
    double size = 16;  // blocks a side
    bool operator==(const Cells&) const = default;
  };
  std::variant<Point, Position, Route, Area, Text, Cells> value = Point{};
  bool operator==(const MapObjectKind&) const = default;
};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct MapObject {
  WorldId world;
  std::string id;                                 // begins with its layer's id; edits name it
  std::string raw_id;                             // the object's key inside its source
  std::string source;                             // the plug-in id, or "tervane.launcher" for the map's own annotations
  std::vector<plugin::SettingField> edit_fields;  // empty: not editable
  std::optional<std::string> name;
  std::optional<std::string> label;  // a message id naming the object's type
  std::optional<std::string> detail;
  std::optional<std::string> share_text;
  Dimension dimension;
  MapObjectKind kind;
  std::optional<Rgb> color;
  std::int32_t order = 0;  // drawn in ascending order
  bool estimated = false;
  bool operator==(const MapObject&) const = default;
};

// One layer's objects in a block rectangle; (x, z) is inside when min <= it < max.
struct OverlayRequest {
  WorldContext context;
  std::string layer;
  double min_x = 0;
  double min_z = 0;
  double max_x = 0;
  double max_z = 0;
  bool flag = false;  // always false from the map view; no plug-in reads it
  bool operator==(const OverlayRequest&) const = default;
};

using EditValues = std::map<std::string, plugin::SettingValue>;

struct EditAction {
  struct Create {
    MapPoint point;
    EditValues values;
    bool operator==(const Create&) const = default;
  };
  struct Update {
    std::string object;
    EditValues values;
    bool operator==(const Update&) const = default;
  };
  struct Delete {
    std::string object;
    bool operator==(const Delete&) const = default;
  };
  std::variant<Create, Update, Delete> value;
  bool operator==(const EditAction&) const = default;
};

struct ObjectEdit {
  WorldContext context;
  std::string layer;
  EditAction action;
  bool operator==(const ObjectEdit&) const = default;
};

class BaseMapProvider {
 public:
  virtual ~BaseMapProvider() = default;
  virtual std::vector<BaseMapInfo> base_maps() const = 0;
  virtual PluginResult<TileReply> tile(HostContext& host, const TileRequest& request) const = 0;
  // The files the tile is drawn from, relative to the game folder; none when it reads none.
  virtual PluginResult<std::optional<std::vector<std::string>>> sources(HostContext& host,
                                                                        const TileRequest& request) const = 0;
};

class OverlayProvider {
 public:
  virtual ~OverlayProvider() = default;
  virtual std::vector<OverlayInfo> overlays() const = 0;
  virtual std::vector<OverlayInfo> overlays_for(const WorldContext&) const { return overlays(); }
  virtual PluginResult<std::vector<MapObject>> objects(HostContext& host, const OverlayRequest& request) const = 0;
  virtual PluginResult<> apply(HostContext&, const ObjectEdit&) const {
    return std::unexpected(plugin::PluginError::unavailable("map-edit-unsupported"));
  }
};

tervane_json::Record<WorldId::Save> json_record(tervane_json::Tag<WorldId::Save>);
tervane_json::Record<WorldId::Server> json_record(tervane_json::Tag<WorldId::Server>);
tervane_json::Record<WorldId::Seed> json_record(tervane_json::Tag<WorldId::Seed>);
tervane_json::Variant<WorldId::Value> json_variant(tervane_json::Tag<WorldId::Value>);
void json_read(tervane_json::Tag<WorldId>, tervane_json::Reader& in, WorldId& out);
void json_write(tervane_json::Writer& out, const WorldId& value);
void json_read(tervane_json::Tag<Dimension>, tervane_json::Reader& in, Dimension& out);
void json_write(tervane_json::Writer& out, const Dimension& value);
tervane_json::Record<ImageData> json_record(tervane_json::Tag<ImageData>);
tervane_json::Record<TileReply::Partial> json_record(tervane_json::Tag<TileReply::Partial>);
void json_read(tervane_json::Tag<TileReply>, tervane_json::Reader& in, TileReply& out);
void json_write(tervane_json::Writer& out, const TileReply& value);
tervane_json::Record<MapPoint> json_record(tervane_json::Tag<MapPoint>);

}  // namespace tervane_plugin_api::map
