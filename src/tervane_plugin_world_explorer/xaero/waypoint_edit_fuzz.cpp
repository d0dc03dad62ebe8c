// Fuzz target of waypoint edits over a waypoint file the game's minimap mod wrote: the file is
// read as the layer's objects, then one is changed through its own edit form, deleted, or a
// waypoint is created, as the map view would ask. The first byte chooses the edit (its value
// modulo three), the second the object, the third the length of a name typed into the form,
// which follows; the rest is the file. A file reads as objects exactly when it is UTF-8 without
// a malformed waypoint line, and an edit writes only such a file: every line it did not edit
// byte for byte, the edited one reading back as what the form asked, the values the form did not
// change kept. A refused edit writes nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_world_explorer/testing/memory_host.hpp"
#include "tervane_plugin_world_explorer/xaero/edit.hpp"
#include "tervane_plugin_world_explorer/xaero/overlay.hpp"
#include "tervane_plugin_world_explorer/xaero/waypoints.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace waypoint_edit_fuzzing {

namespace xaero = tervane_plugin_world_explorer::xaero;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::EditAction;
using tervane_plugin_api::map::EditValues;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::map::ObjectEdit;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::SourceLink;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_api::plugin::Text;
using tervane_plugin_world_explorer::testing::MemoryHost;
using xaero::waypoints::Waypoint;
using xaero::waypoints::WaypointFile;

constexpr std::string_view file_name = "mw$default_1.txt";
const std::string path = "xaero/minimap/Multiplayer_example/dim%0/mw$default_1.txt";

void check(bool holds) {
  if (!holds) std::abort();
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// What the form's fields hold before the player changes any.
EditValues unchanged(const std::vector<tervane_plugin_api::plugin::SettingField>& fields) {
  EditValues values;
  for (const auto& field : fields) values.emplace(field.key, field.kind.default_value());
  return values;
}

// A name read back differs only where the mod's escape of ":" is ambiguous.
bool same_waypoint(const Waypoint& read, const Waypoint& written) {
  constexpr std::string_view section = "\xC2\xA7";
  auto a = read;
  auto b = written;
  if (b.name.find(section) != std::string::npos) a.name = b.name;
  if (b.initials.find(section) != std::string::npos) a.initials = b.initials;
  return a == b;
}

std::size_t waypoint_lines(const WaypointFile& file) {
  std::size_t count = 0;
  for (const auto& line : file.lines) count += line.waypoint ? 1 : 0;
  return count;
}

}  // namespace waypoint_edit_fuzzing

namespace fuzz_targets {

int waypoint_edit_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace waypoint_edit_fuzzing;
  if (size < 3 || size - 3 < data[2]) return 0;
  const std::size_t name_size = data[2];
  const std::string typed(reinterpret_cast<const char*>(data) + 3, name_size);
  // The map view only sends text; the host's strings are UTF-8.
  if (!tervane_text::is_valid_utf8(typed)) return 0;
  const std::string original(reinterpret_cast<const char*>(data) + 3 + name_size, size - 3 - name_size);

  MemoryHost host;
  host.files[path].assign(original.begin(), original.end());
  OverlayRequest request;
  request.context.world = {WorldId::Server{"game", "play.example.org"}};
  request.context.links = {SourceLink{SourceLink::Kind::XaeroMinimap, "Multiplayer_example", 0}};
  request.layer = std::string(xaero::overlay::layer_id);
  request.min_x = -1e10;
  request.min_z = -1e10;
  request.max_x = 1e10;
  request.max_z = 1e10;
  xaero::overlay::RecentWaypoints recent;
  const auto objects = xaero::overlay::objects(recent, host, request);
  const auto parsed = xaero::edit::parse(original);
  check(objects.has_value() == parsed.has_value());
  if (!objects) {
    check(!objects.error().message().empty());
  } else {
    check(objects->size() == waypoint_lines(*parsed));
  }

  ObjectEdit edit{request.context, request.layer, {}};
  std::optional<std::size_t> index;  // the line edited
  std::optional<Waypoint> asked;     // what the form asks that line to hold
  const std::uint8_t action = data[0] % 3;
  if (action == 0 || !objects || objects->empty()) {
    EditValues values{{"name", Text{typed.empty() ? std::string("Home") : typed}},
                      {"initials", Text{}},
                      {"has_y", tervane_plugin_api::plugin::Toggle{true}},
                      {"y", tervane_plugin_api::plugin::Number{70}},
                      {"color", tervane_plugin_api::plugin::Choice{"3"}},
                      {"enabled", tervane_plugin_api::plugin::Toggle{true}},
                      {"rotate", tervane_plugin_api::plugin::Toggle{false}},
                      {"yaw", tervane_plugin_api::plugin::Number{0}}};
    const MapPoint point{static_cast<double>(data[1]) - 128.5, 7.25};
    auto complete = values;
    edit.action.value = EditAction::Create{point, std::move(values)};
    complete.insert_or_assign("x", tervane_plugin_api::plugin::Number{static_cast<std::int64_t>(std::round(point.x))});
    complete.emplace("z", tervane_plugin_api::plugin::Number{7});
    if (auto built = xaero::edit::build(complete, std::nullopt)) asked = *built;
  } else {
    const auto& object = (*objects)[data[1] % objects->size()];
    const auto id = xaero::edit::parse_id(object.id);
    if (!parsed || !id || id->file != file_name || id->line >= parsed->lines.size()) std::abort();
    const auto& line = parsed->lines[id->line];
    if (!line.waypoint) std::abort();
    const Waypoint& existing = *line.waypoint;
    index = id->line;
    if (action == 1) {
      auto values = unchanged(object.edit_fields);
      if (!typed.empty()) values.insert_or_assign("name", Text{typed});
      if (auto built = xaero::edit::build(values, existing)) {
        asked = *built;
        // What the form did not change stays as it was.
        check(built->x == existing.x && built->y == existing.y && built->z == existing.z &&
              built->type == existing.type && built->set == existing.set &&
              built->visibility_type == existing.visibility_type && built->destination == existing.destination &&
              built->disabled == existing.disabled && built->rotate_on_tp == existing.rotate_on_tp &&
              built->tp_yaw == existing.tp_yaw);
        if (existing.color < 16) check(built->color == existing.color);
        if (typed.empty() && tervane_text::trim(existing.name) == existing.name) check(built->name == existing.name);
      }
      edit.action.value = EditAction::Update{object.id, std::move(values)};
    } else {
      edit.action.value = EditAction::Delete{object.id};
    }
  }

  const bool creating = std::holds_alternative<EditAction::Create>(edit.action.value);
  const bool deleting = std::holds_alternative<EditAction::Delete>(edit.action.value);
  const auto done = xaero::edit::apply(recent, host, edit);
  const std::string after = text_of(host.files.at(path));
  if (!done) {
    check(!done.error().message().empty() && host.writes == 0 && after == original);
    // Only a file it cannot read or a form it cannot take is refused.
    check(!parsed || (!deleting && !asked));
    return 0;
  }
  check(host.writes == 1 && parsed && (deleting || asked));
  const auto written = xaero::edit::parse(after);
  check(written.has_value());
  const auto& before = parsed->lines;
  const auto& now = written->lines;
  if (creating) {
    // The old text, its last line ended, then the new line.
    if (now.size() != before.size() + 1) std::abort();
    const auto& added = now.back().waypoint;
    if (!asked || !added) std::abort();
    check(same_waypoint(*added, *asked));
    for (std::size_t i = 0; i + 1 < before.size(); ++i) check(now[i].raw == before[i].raw);
    if (!before.empty()) check(now[before.size() - 1].raw.starts_with(before.back().raw));
    return 0;
  }
  if (!index) std::abort();
  const std::size_t edited = *index;
  if (deleting) {
    check(now.size() + 1 == before.size());
    for (std::size_t i = 0; i < now.size(); ++i) check(now[i].raw == before[i < edited ? i : i + 1].raw);
    return 0;
  }
  check(now.size() == before.size());
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (i != edited) check(now[i].raw == before[i].raw);
  }
  const auto& changed = now[edited].waypoint;
  if (!asked || !changed) std::abort();
  check(same_waypoint(*changed, *asked));
  // The edited line is an object of its own again: an id made from it finds it.
  ObjectEdit remove{
      request.context, request.layer, {EditAction::Delete{xaero::edit::object_id(file_name, edited, now[edited].raw)}}};
  check(xaero::edit::apply(recent, host, remove).has_value());
  return 0;
}

}  // namespace fuzz_targets
