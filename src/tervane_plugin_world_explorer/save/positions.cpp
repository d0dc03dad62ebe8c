/*
 * Places the world spawn and the stored player of a save on the map, read from its level.dat.
 * `objects` finds and parses the file, then hands the root tag to `spawn` and `player`, which each
 * give a `Place` or nothing. A place becomes a map object only when it lies in the requested
 * dimension and area. An absent file or entry leads to fewer objects, while a failed read or parse
 * is returned as an error.
 */
#include "tervane_plugin_world_explorer/save/positions.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "tervane_nbt/reader.hpp"
#include "tervane_plugin_world_explorer/answers.hpp"

namespace tervane_plugin_world_explorer::save::positions {
namespace {

using tervane_nbt::Tag;
using tervane_plugin_api::map::MapIcon;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::map::Rgb;
using tervane_plugin_api::map::WorldId;

// Shared by `catalog` and `object_of`, so that the layer and its objects carry the same id.
constexpr std::string_view layer_id = "save.positions";

struct Kind {
  // Goes into three strings, for the spawn "save.positions:spawn", "level.dat:spawn" and
  // "map-save-spawn", so changing it changes all of them.
  std::string_view word;
  std::uint8_t icon;
  std::int32_t order;
  std::optional<Rgb> color;
};
constexpr Kind spawn_kind{"spawn", 40, 30, std::nullopt};
constexpr Kind player_kind{"player", 45, 40, Rgb{255, 255, 255}};


// The default `Dimension` serves both an absent tag and a number that `dimension_of` does not
// know. An unknown name is kept as a custom dimension.
Dimension dimension_or_overworld(const Tag* tag) {
  if (tag == nullptr) return Dimension{};
  return dimension_of(*tag).value_or(Dimension{});
}

MapObject object_of(const OverlayRequest& request, const Place& place, const Kind& kind) {
  auto out = answers::object(request, fmt::format("{}:{}", layer_id, kind.word), fmt::format("level.dat:{}", kind.word));
  out.label = fmt::format("map-save-{}", kind.word);
  // Adding 0.0 turns a floor of -0 into 0.
  out.detail = fmt::format("Y {:.0f}", std::floor(place.y) + 0.0);
  out.dimension = place.dimension;
  out.kind.value = MapObjectKind::Point{MapPoint{place.x, place.z}, static_cast<MapIcon>(kind.icon)};
  out.color = kind.color;
  out.order = kind.order;
  return out;
}

}  // namespace

OverlayInfo catalog() {
  OverlayInfo out;
  out.id = std::string(layer_id);
  out.title = "map-save-positions";
  out.dimensions = {Dimension{Dimension::Kind::Overworld, {}}, Dimension{Dimension::Kind::Nether, {}},
                    Dimension{Dimension::Kind::End, {}}};
  out.group = "map-group-world";
  // Borrowed from the spawn, so a new icon in `spawn_kind` changes the layer's too.
  out.icon = static_cast<MapIcon>(spawn_kind.icon);
  return out;
}

std::optional<Dimension> dimension_of(const Tag& tag) {
  if (auto number = tag.integer()) {
    switch (*number) {
      case 0: return Dimension{Dimension::Kind::Overworld, {}};
      case -1: return Dimension{Dimension::Kind::Nether, {}};
      case 1: return Dimension{Dimension::Kind::End, {}};
      default: return std::nullopt;
    }
  }
  const auto* text = tag.get_if<std::string>();
  if (text == nullptr) return std::nullopt;
  std::string_view name = *text;
  // Shortens only the view, so both "the_end" and "minecraft:the_end" match below while `*text`
  // stays whole.
  if (name.starts_with("minecraft:")) name.remove_prefix(std::string_view("minecraft:").size());
  if (name == "overworld") return Dimension{Dimension::Kind::Overworld, {}};
  if (name == "the_nether") return Dimension{Dimension::Kind::Nether, {}};
  if (name == "the_end") return Dimension{Dimension::Kind::End, {}};
  // Keeps the full name, prefix included.
  return Dimension{Dimension::Kind::Custom, *text};
}

std::optional<Place> spawn(const Tag& root) {
  // When this entry exists it decides alone: a `pos` that is not three integers gives none,
  // without a try of the separate fields below.
  if (const Tag* stored = root.at({"Data", "spawn"})) {
    const auto* pos = stored->get("pos");
    const auto* numbers = pos != nullptr ? pos->get_if<Tag::IntArray>() : nullptr;
    if (numbers == nullptr || numbers->size() != 3) return std::nullopt;
    return Place{dimension_or_overworld(stored->get("dimension")), static_cast<double>((*numbers)[0]),
                 static_cast<double>((*numbers)[1]), static_cast<double>((*numbers)[2])};
  }
  const Tag* x = root.at({"Data", "SpawnX"});
  const Tag* y = root.at({"Data", "SpawnY"});
  const Tag* z = root.at({"Data", "SpawnZ"});
  if (x == nullptr || y == nullptr || z == nullptr) return std::nullopt;
  const auto px = x->integer();
  const auto py = y->integer();
  const auto pz = z->integer();
  if (!px || !py || !pz) return std::nullopt;
  // This layout is read without a dimension, so the default one is used.
  return Place{Dimension{}, static_cast<double>(*px), static_cast<double>(*py), static_cast<double>(*pz)};
}

std::optional<Place> player(const Tag& root) {
  const Tag* stored = root.at({"Data", "Player"});
  const Tag* pos = stored != nullptr ? stored->get("Pos") : nullptr;
  const auto* list = pos != nullptr ? pos->get_if<Tag::List>() : nullptr;
  if (list == nullptr || list->size() != 3) return std::nullopt;
  double xyz[3]{};
  for (std::size_t i = 0; i < 3; ++i) {
    const Tag& item = (*list)[i];
    // Each coordinate may be a double or a float; another type rejects the whole position.
    if (const auto* d = item.get_if<double>()) {
      xyz[i] = *d;
    } else if (const auto* f = item.get_if<float>()) {
      xyz[i] = *f;
    } else {
      return std::nullopt;
    }
    // NaN and infinities stop here, before the area test and the height text.
    if (!std::isfinite(xyz[i])) return std::nullopt;
  }
  // `stored` cannot be null here, since `list` was reached through it.
  return Place{dimension_or_overworld(stored->get("Dimension")), xyz[0], xyz[1], xyz[2]};
}

PluginResult<std::vector<MapObject>> objects(HostContext& host, const OverlayRequest& request) {
  // Worlds of another kind have no save folder to read, which is an empty answer and not an error.
  const auto* save = std::get_if<WorldId::Save>(&request.context.world.value);
  if (save == nullptr) return std::vector<MapObject>{};
  const auto path = fmt::format("saves/{}/level.dat", save->folder);
  auto stat = host.file_stat(path);
  // The outer result tells whether the host call failed, the inner value whether the file exists.
  if (!stat) return std::unexpected(stat.error());
  if (!*stat) return std::vector<MapObject>{};
  auto bytes = host.read_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  auto root = tervane_nbt::parse_maybe_gzip(*bytes);
  // Host errors are passed on unchanged, but a parse failure is replaced by a notice.
  if (!root) return std::unexpected(answers::notice("map-save-unreadable"));

  std::vector<MapObject> out;
  const auto add = [&](const std::optional<Place>& place, const Kind& kind) {
    if (!place || place->dimension != request.context.dimension) return;
    // The lower bounds are included and the upper ones are not, so a place on the border of two
    // adjoining areas is drawn once. For x from 0 to 512, 0 is inside and 512 is not.
    const bool inside = request.min_x <= place->x && place->x < request.max_x && request.min_z <= place->z &&
                        place->z < request.max_z;
    if (inside) out.push_back(object_of(request, *place, kind));
  };
  add(spawn(*root), spawn_kind);
  add(player(*root), player_kind);
  return out;
}

}  // namespace tervane_plugin_world_explorer::save::positions
