/*
 * Turns the mod's saved placements into map outlines. objects() finds the placements file for the
 * world and dimension through config_path, walks its JSON, reads the schematic behind a placement
 * for region sizes, and has footprint compute the rectangle on the ground. Entries that are
 * disabled, incomplete or without a matching schematic are skipped, while a file that exists but
 * cannot be read or parsed fails the whole request. The two host listings are consulted before the
 * matching reads, so an absent file is no error.
 */
#include "tervane_plugin_litematica/overlay.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include <fmt/format.h>

#include "tervane_json/json.hpp"
#include "tervane_plugin_litematica/format.hpp"

namespace tervane_plugin_litematica::overlay {

namespace overlay_detail {

using tervane_plugin_api::plugin::PluginError;

// Bounds both the inputs of footprint and its resulting edges, which also keeps the later
// conversion to double exact.
constexpr std::int64_t edge = 30'000'001;
// One cap used three ways in objects(): placements looked at, regions looked at per placement, and
// objects returned in total.
constexpr std::size_t most = 256;
constexpr std::string_view ending = ".litematic";

PluginError notice(std::string_view id) { return PluginError::unavailable(std::string(id)); }

// Adds per component and gives nullopt if one of the sums overflows, so a half-written result is
// dropped.
std::optional<Vector> add(Vector a, Vector b) {
  Vector out;
  if (__builtin_add_overflow(a.x, b.x, &out.x) || __builtin_add_overflow(a.y, b.y, &out.y) ||
      __builtin_add_overflow(a.z, b.z, &out.z))
    return std::nullopt;
  return out;
}

std::int64_t sign(std::int64_t v) { return (v > 0) - (v < 0); }

bool within(std::int64_t v) { return v >= -edge && v <= edge; }
bool within(Vector v) { return within(v.x) && within(v.y) && within(v.z); }

// A missing flag or one that is not a boolean counts as disabled.
bool enabled(tervane_json::ValueRef object) {
  auto flag = object.find("enabled");
  return flag && flag->as_bool() == true;
}

// A missing member and one of another type give the same nullopt; an empty string is still a
// value.
std::optional<std::string> string_of(tervane_json::ValueRef object, std::string_view key) {
  auto found = object.find(key);
  if (!found) return std::nullopt;
  auto text = found->as_string();
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

// RFC 6901: "/"-separated member names or array indexes, with "~1" for "/" and "~0" for "~".
std::optional<tervane_json::ValueRef> pointed(tervane_json::ValueRef root, std::string_view pointer) {
  std::optional<tervane_json::ValueRef> at = root;
  while (at && !pointer.empty()) {
    if (pointer.front() != '/') return std::nullopt;
    pointer.remove_prefix(1);
    const auto end = std::min(pointer.find('/'), pointer.size());
    std::string token;
    for (std::size_t i = 0; i < end; ++i) {
      // Escapes are decoded in one pass, so "~01" becomes "~1" and is not decoded again into "/".
      if (pointer[i] == '~' && i + 1 < end && (pointer[i + 1] == '0' || pointer[i + 1] == '1')) {
        token.push_back(pointer[++i] == '0' ? '~' : '/');
      } else {
        token.push_back(pointer[i]);
      }
    }
    pointer.remove_prefix(end);
    // An array index must be plain digits without leading zeros. The limit of 18 digits keeps
    // std::stoull from overflowing and throwing, and the comparison with the size keeps at() in
    // range.
    if (at->is_object()) {
      at = at->find(token);
    } else if (at->is_array() && !token.empty() && token.find_first_not_of("0123456789") == std::string::npos &&
               (token == "0" || token.front() != '0') && token.size() < 19 && std::stoull(token) < at->size()) {
      at = at->at(std::stoull(token));
    } else {
      return std::nullopt;
    }
  }
  return at;
}

// The stored name wins even if it is empty. Otherwise the ending is stripped repeatedly, so
// "a.litematic.litematic" gives "a".
std::string placement_name(tervane_json::ValueRef placement, std::string_view file) {
  if (auto name = string_of(placement, "name")) return *name;
  while (file.ends_with(ending)) file.remove_suffix(ending.size());
  return std::string(file);
}

}  // namespace overlay_detail

// Lists the same three dimensions that config_path can map to a file name; a change to one needs
// the other.
std::vector<OverlayInfo> catalog() {
  OverlayInfo info;
  info.id = std::string(layer_id);
  info.title = "map-litematica-placements";
  info.dimensions = {Dimension{Dimension::Kind::Overworld, {}}, Dimension{Dimension::Kind::Nether, {}},
                     Dimension{Dimension::Kind::End, {}}};
  info.group = "map-group-world";
  return {std::move(info)};
}

// A save folder "myworld" in the Nether gives
// "config/litematica/litematica_myworld_dim_minecraft_the_nether.json". A nullopt makes objects()
// return an empty layer, not an error.
std::optional<std::string> config_path(const WorldId& world, const Dimension& dimension) {
  std::string name;
  if (const auto* save = std::get_if<WorldId::Save>(&world.value)) {
    name = save->folder;
  } else if (const auto* server = std::get_if<WorldId::Server>(&world.value)) {
    name = server->address;
  } else {
    return std::nullopt;
  }
  // The name becomes part of a path, so separators and ".." are refused to keep the result a
  // single file name directly under config/litematica. Even "a..b" is turned away.
  if (name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos) return std::nullopt;
  std::string_view place;
  switch (dimension.kind) {
    case Dimension::Kind::Overworld: place = "overworld"; break;
    case Dimension::Kind::Nether: place = "the_nether"; break;
    case Dimension::Kind::End: place = "the_end"; break;
    case Dimension::Kind::Custom: return std::nullopt;
  }
  return fmt::format("config/litematica/litematica_{}_dim_minecraft_{}.json", name, place);
}

std::optional<Vector> vector(tervane_json::ValueRef value) {
  // Elements after the third are ignored, so [1, 2, 3, 4] reads as 1, 2, 3.
  if (!value.is_array() || value.size() < 3) return std::nullopt;
  std::array<std::int64_t, 3> parts{};
  for (std::size_t at = 0; at < 3; ++at) {
    auto part = value.at(at).as_i64();
    if (!part) return std::nullopt;
    parts[at] = *part;
  }
  return Vector{parts[0], parts[1], parts[2]};
}

// Both members must be present, and an unknown word gives nullopt instead of passing for NONE, so
// a region is left out rather than drawn in the wrong orientation.
std::optional<Transform> transform(tervane_json::ValueRef object) {
  auto mirror = overlay_detail::string_of(object, "mirror");
  auto rotation = overlay_detail::string_of(object, "rotation");
  if (!mirror || !rotation) return std::nullopt;
  Transform out;
  if (*mirror == "FRONT_BACK") {
    out.mirror = Mirror::FrontBack;
  } else if (*mirror == "LEFT_RIGHT") {
    out.mirror = Mirror::LeftRight;
  } else if (*mirror != "NONE") {
    return std::nullopt;
  }
  if (*rotation == "CLOCKWISE_90") {
    out.rotation = Rotation::Clockwise90;
  } else if (*rotation == "CLOCKWISE_180") {
    out.rotation = Rotation::Clockwise180;
  } else if (*rotation == "COUNTERCLOCKWISE_90") {
    out.rotation = Rotation::Counterclockwise90;
  } else if (*rotation != "NONE") {
    return std::nullopt;
  }
  return out;
}

// Callers keep every component within ±30,000,001, so negation cannot overflow.
Vector apply(Vector v, Transform t) {
  // The order matters: (2, 0, 1) with FrontBack and Clockwise90 becomes (-2, 0, 1), then (-1, 0,
  // -2). Rotating first would end at (1, 0, 2).
  if (t.mirror == Mirror::FrontBack) v.x = -v.x;
  if (t.mirror == Mirror::LeftRight) v.z = -v.z;
  switch (t.rotation) {
    case Rotation::Clockwise90: return {-v.z, v.y, v.x};
    case Rotation::Clockwise180: return {-v.x, v.y, -v.z};
    case Rotation::Counterclockwise90: return {v.z, v.y, -v.x};
    case Rotation::None: break;
  }
  return v;
}

std::optional<std::vector<MapPoint>> footprint(Vector origin, Vector pos, Vector size, Transform placement,
                                               Transform region) {
  using overlay_detail::within;
  if (!within(origin) || !within(pos) || !within(size)) return std::nullopt;
  // The region's offset turns with the placement but not with the region's own transform, which
  // affects just the extent below.
  auto corner = overlay_detail::add(origin, apply(pos, placement));
  if (!corner) return std::nullopt;
  // Steps from the first block to the last, one less than the size in its own direction: 5 gives
  // 4, -4 gives -3, and 0 stays 0.
  const Vector last{size.x - overlay_detail::sign(size.x), size.y - overlay_detail::sign(size.y),
                    size.z - overlay_detail::sign(size.z)};
  auto far = overlay_detail::add(*corner, apply(apply(last, placement), region));
  if (!far) return std::nullopt;
  const auto min_x = std::min(corner->x, far->x);
  // The far edge lies one past the last block. With origin (100, 64, 100), pos 0, size (5, 3, -4)
  // and a placement turned Clockwise90, last is (4, 2, -3), turned (3, 2, 4), so x runs from 100
  // to 104 and z from 100 to 105.
  const auto max_x = std::max(corner->x, far->x) + 1;
  const auto min_z = std::min(corner->z, far->z);
  const auto max_z = std::max(corner->z, far->z) + 1;
  for (const auto bound : {min_x, max_x, min_z, max_z}) {
    if (std::llabs(bound) > overlay_detail::edge) return std::nullopt;
  }
  const auto at = [](std::int64_t x, std::int64_t z) {
    return MapPoint{static_cast<double>(x), static_cast<double>(z)};
  };
  // The first point is repeated to close the ring. objects() relies on this order, taking index 0
  // as the low corner and index 2 as the high one.
  return std::vector<MapPoint>{at(min_x, min_z), at(max_x, min_z), at(max_x, max_z), at(min_x, max_z),
                               at(min_x, min_z)};
}

PluginResult<std::vector<MapObject>> objects(HostContext& host, const OverlayRequest& request) {
  using overlay_detail::notice;
  if (request.layer != layer_id) {
    return std::unexpected(tervane_plugin_api::plugin::PluginError::invalid("unknown Litematica overlay"));
  }
  const auto path = config_path(request.context.world, request.context.dimension);
  if (!path) return std::vector<MapObject>{};
  auto configs = host.list_files("config/litematica");
  if (!configs) return std::unexpected(configs.error());
  // No placements file for this world and dimension means an empty layer, not a failure.
  if (std::ranges::find(*configs, *path) == configs->end()) return std::vector<MapObject>{};
  auto bytes = host.read_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  auto document = tervane_json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!document) return std::unexpected(notice("map-litematica-unreadable"));
  const auto found = overlay_detail::pointed(document->ref(), "/placements/placements");
  if (!found || !found->is_array()) return std::unexpected(notice("map-litematica-unreadable"));
  const auto placements = *found;
  auto schematics = host.list_files("schematics");
  if (!schematics) return std::unexpected(schematics.error());

  std::vector<MapObject> out;
  for (std::size_t i = 0; i < std::min(placements.size(), overlay_detail::most); ++i) {
    // Checked once per placement, ahead of the costly read and parse of its schematic.
    if (host.cancelled()) return std::unexpected(notice("map-cancelled"));
    const auto placement = placements.at(i);
    auto stored = overlay_detail::string_of(placement, "schematic");
    if (!overlay_detail::enabled(placement) || !stored) continue;
    // The stored path may use either separator and point anywhere, so just its last part is kept
    // and looked up directly in schematics: "D:\builds\house.litematic" becomes
    // "schematics/house.litematic". Without a slash, rfind gives npos, and adding 1 wraps to 0,
    // which keeps the whole string.
    std::ranges::replace(*stored, '\\', '/');
    const std::string file = stored->substr(stored->rfind('/') + 1);
    // The size test drops a file called just ".litematic".
    if (!file.ends_with(overlay_detail::ending) || file.size() <= overlay_detail::ending.size()) continue;
    const auto schematic_path = "schematics/" + file;
    if (std::ranges::find(*schematics, schematic_path) == schematics->end()) continue;
    auto schematic_bytes = host.read_file(schematic_path);
    if (!schematic_bytes) return std::unexpected(schematic_bytes.error());
    auto schematic = format::parse(*schematic_bytes);
    if (!schematic) return std::unexpected(notice("map-litematica-unreadable"));
    auto origin_value = placement.find("origin");
    auto origin = origin_value ? vector(*origin_value) : std::nullopt;
    auto turned = transform(placement);
    auto regions = placement.find("placements");
    if (!origin || !turned || !regions || !regions->is_array()) continue;
    const auto name = overlay_detail::placement_name(placement, file);
    const auto count = regions->size();
    for (std::size_t j = 0; j < std::min(count, overlay_detail::most) && out.size() < overlay_detail::most; ++j) {
      const auto entry = regions->at(j);
      auto region_name = overlay_detail::string_of(entry, "name");
      if (!region_name) continue;
      format::Size size;
      // The size comes from the schematic, matched by region name; an entry whose name gives no
      // size there is skipped.
      if (auto found = schematic->region_size(*region_name)) {
        size = *found;
      } else {
        continue;
      }
      auto own = entry.find("placement");
      if (!own || !overlay_detail::enabled(*own)) continue;
      auto pos_value = own->find("pos");
      auto pos = pos_value ? vector(*pos_value) : std::nullopt;
      auto region_turn = transform(*own);
      if (!pos || !region_turn) continue;
      const Vector extent{size.x, size.y, size.z};
      auto outline = footprint(*origin, *pos, extent, *turned, *region_turn);
      if (!outline) continue;
      // These refer into outline, which is moved into the object below, so they must not be used
      // after that.
      const auto& low = (*outline)[0];
      const auto& high = (*outline)[2];
      if (!(low.x < request.max_x && low.z < request.max_z && high.x >= request.min_x && high.z >= request.min_z))
        continue;
      MapObject object;
      object.world = request.context.world;
      // Built from the positions in the stored arrays, so skipped entries do not shift the ids of
      // the others.
      object.id = fmt::format("{}:{}:{}", layer_id, i, j);
      object.raw_id = fmt::format("{}:{}", i, j);
      object.source = "tervane.litematica";
      object.name = count == 1 ? name : fmt::format("{} · {}", name, *region_name);
      // Sizes may be negative to show direction, hence the absolute values; they are given as
      // stored, before any turning.
      object.detail = fmt::format("Y {} · {}×{}×{}", origin->y, std::llabs(size.x), std::llabs(size.y),
                                  std::llabs(size.z));
      object.dimension = request.context.dimension;
      object.kind.value = tervane_plugin_api::map::MapObjectKind::Route{std::move(*outline)};
      const auto color = placement.find("bb_color");
      if (const auto packed = color ? color->as_i64() : std::nullopt) {
        // The colour may be stored as a negative signed number. Converted to unsigned, -65536 ends
        // in the bytes FF 00 00 and gives red 255, green 0, blue 0; the bits above the low 24 are
        // ignored.
        const auto v = static_cast<std::uint64_t>(*packed);
        object.color = tervane_plugin_api::map::Rgb{static_cast<std::uint8_t>((v >> 16U) & 255U),
                                                    static_cast<std::uint8_t>((v >> 8U) & 255U),
                                                    static_cast<std::uint8_t>(v & 255U)};
      }
      object.order = 20;
      out.push_back(std::move(object));
    }
  }
  return out;
}

}  // namespace tervane_plugin_litematica::overlay
