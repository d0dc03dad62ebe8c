/*
 * Turns waypoint edits made on the map into changed lines of Xaero's waypoint files, and describes
 * the form those edits use. apply checks the layer and the linked world, then either hands a new
 * waypoint to edit_detail::create or goes through load_line, which parses the object id, reads the
 * file and confirms the line before it is replaced or removed. Submitted values pass through
 * build, which tests them against the same fields the form is made of. A write to a file that was
 * read carries the info from that read, and an attempted write is followed by emptying the shared
 * RecentWaypoints.
 */
#include "tervane_plugin_world_explorer/xaero/edit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "tervane_plugin_world_explorer/answers.hpp"
#include "tervane_plugin_world_explorer/xaero/naming.hpp"
#include "tervane_plugin_world_explorer/xaero/overlay.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/numbers.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_plugin_world_explorer::xaero::edit {

namespace edit_detail {

using tervane_plugin_api::plugin::Choice;
using tervane_plugin_api::plugin::Number;
using tervane_plugin_api::plugin::SettingKind;
using tervane_plugin_api::plugin::SettingValue;
using tervane_plugin_api::plugin::Text;
using tervane_plugin_api::plugin::Toggle;
using tervane_plugin_api::plugin::Words;

constexpr std::string_view id_prefix = "xaero.waypoints:";
// The form takes x and z from minus this value to plus this value.
constexpr std::int64_t world_edge = 30'000'000;
// The file that create prefers when it is listed, and starts when the dimension has no waypoint
// file.
constexpr std::string_view fresh_file = "mw$default_1.txt";

// One overload per setting kind lets fields build its whole list with the same call. The empty
// braces leave the third member of SettingField value-initialised.
SettingField field(std::string key, std::string zh, std::string en, SettingKind::Toggle kind) {
  return SettingField{std::move(key), Words{std::move(zh), std::move(en)}, {}, SettingKind{kind}};
}
SettingField field(std::string key, std::string zh, std::string en, SettingKind::Text kind) {
  return SettingField{std::move(key), Words{std::move(zh), std::move(en)}, {}, SettingKind{std::move(kind)}};
}
SettingField field(std::string key, std::string zh, std::string en, SettingKind::Number kind) {
  return SettingField{std::move(key), Words{std::move(zh), std::move(en)}, {}, SettingKind{kind}};
}
SettingField field(std::string key, std::string zh, std::string en, SettingKind::Choice kind) {
  return SettingField{std::move(key), Words{std::move(zh), std::move(en)}, {}, SettingKind{std::move(kind)}};
}

// Turns a map position into a whole number: 12.5 becomes 13 and -12.5 becomes -13. NaN and
// infinity become 0, because casting them to an integer is undefined.
std::int64_t rounded(double value) {
  const double near = std::round(value);  // half away from zero
  if (!std::isfinite(near)) return 0;
  // The bounds lie just inside the std::int64_t range, which ends near 9.22e18, so the cast is
  // defined for every finite value.
  return static_cast<std::int64_t>(std::clamp(near, -9.0e18, 9.0e18));
}

// Counts Unicode scalars rather than bytes, so a length limit means the same in each script: "名称"
// takes 6 bytes but counts as 2. The loop moves on by the size of the scalar just read.
std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += tervane_text::next_scalar(text, at).bytes.size();
  return count;
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

PluginError invalid(std::string_view message_id) { return answers::notice(message_id); }

// Fetches a Number and narrows it to 32 bits. An absent key and a value of another kind give the
// same "missing" error; a value outside the std::int32_t range gives "bad" rather than being
// changed by the cast.
PluginResult<std::int32_t> number(const EditValues& values, const std::string& key) {
  auto found = values.find(key);
  const auto* value = found == values.end() ? nullptr : std::get_if<Number>(&found->second);
  if (value == nullptr) return std::unexpected(answers::failure("missing " + key));
  if (value->value < std::numeric_limits<std::int32_t>::min() || value->value > std::numeric_limits<std::int32_t>::max())
    return std::unexpected(answers::failure("bad " + key));
  return static_cast<std::int32_t>(value->value);
}

PluginResult<bool> flag(const EditValues& values, const std::string& key) {
  auto found = values.find(key);
  const auto* value = found == values.end() ? nullptr : std::get_if<Toggle>(&found->second);
  if (value == nullptr) return std::unexpected(answers::failure("missing " + key));
  return value->value;
}

// Returns a pointer into values, or null when the key is absent or holds another kind. The pointer
// must not outlive the map entry, and callers have to test it.
const std::string* text(const EditValues& values, const std::string& key) {
  auto found = values.find(key);
  const auto* value = found == values.end() ? nullptr : std::get_if<Text>(&found->second);
  return value == nullptr ? nullptr : &value->value;
}

// What an update or delete needs once the line is confirmed: the parsed file to change, the line
// index in id, and read.info to pass back to write_file.
struct Loaded {
  tervane_plugin_api::plugin::FileRead read;
  WaypointFile file;
  WaypointId id;
};

// The file behind an existing waypoint, checked to still hold the line the id was made from.
PluginResult<Loaded> load_line(HostContext& host, std::string_view world, const Dimension& dimension,
                               std::string_view object) {
  auto id = parse_id(object);
  if (!id) return std::unexpected(id.error());
  auto read = host.read_file_info(path_of(world, dimension, id->file));
  if (!read) return std::unexpected(read.error());
  auto file = parse(std::string_view(reinterpret_cast<const char*>(read->bytes.data()), read->bytes.size()));
  if (!file) return std::unexpected(file.error());
  if (id->line >= file->lines.size() || !file->lines[id->line].waypoint ||
      fingerprint(file->lines[id->line].raw) != id->fingerprint) {
    return std::unexpected(invalid("map-edit-stale"));
  }
  return Loaded{std::move(*read), std::move(*file), std::move(*id)};
}

tervane_plugin_api::plugin::Bytes bytes_of(const WaypointFile& file) {
  const auto text = file.text();
  return {text.begin(), text.end()};
}

PluginResult<> create(overlay::RecentWaypoints& recent, HostContext& host, std::string_view world, const Dimension& dimension,
                      const tervane_plugin_api::map::EditAction::Create& action) {
  auto names = file_names(host, world, dimension);
  if (!names) return std::unexpected(names.error());
  // Sorting makes the choice below independent of the listing order. With "mw$b_1.txt" and
  // "mw$a_1.txt" listed, the target is "mw$a_1.txt"; if fresh_file is listed too, it wins.
  std::ranges::sort(*names);
  const std::string target =
      names->empty() || std::ranges::find(*names, fresh_file) != names->end() ? std::string(fresh_file) : names->front();
  auto values = action.values;
  // try_emplace keeps an x or z that was submitted, so the action's point only fills in an absent
  // coordinate. This has to come before build, which refuses values that lack either key.
  values.try_emplace("x", Number{rounded(action.point.x)});
  values.try_emplace("z", Number{rounded(action.point.z)});
  // Built before the target is read, so refused values end the call with no write and the cache
  // left as it was.
  auto waypoint = build(values, std::nullopt);
  if (!waypoint) return std::unexpected(waypoint.error());
  const auto path = path_of(world, dimension, target);
  auto read = host.read_file_info(path);
  if (read) {
    auto file = parse(std::string_view(reinterpret_cast<const char*>(read->bytes.data()), read->bytes.size()));
    if (!file) return std::unexpected(file.error());
    file->push(*waypoint);
    // Passing read->info ties the write to the content that was just parsed and extended.
    auto written = host.write_file(path, bytes_of(*file), read->info);
    recent.forget();
    return written;
  }
  // Only a file that is really absent is started afresh; a file that exists but could not be
  // read must never be replaced by a one-line file.
  auto stat = host.file_stat(path);
  if (!stat) return std::unexpected(stat.error());
  // The file exists, so the caller gets the error of the failed read, not one about the stat.
  if (*stat) return std::unexpected(read.error());
  auto file = WaypointFile::parse(waypoints::new_file_text);
  file.push(*waypoint);
  // There is no earlier content to compare with, so no file info is passed.
  auto written = host.write_file(path, bytes_of(file), std::nullopt);
  recent.forget();
  return written;
}

}  // namespace edit_detail

// Builds the form for three uses: filled from a waypoint for editing, with defaults for creating,
// and as the list of rules that build checks values against. Keys, limits and colour options do
// not depend on the arguments; only the starting values do.
std::vector<SettingField> fields(const std::optional<Waypoint>& waypoint, const std::optional<MapPoint>& point) {
  using edit_detail::field;
  using Kind = edit_detail::SettingKind;
  // An existing waypoint wins over the point, and without either the coordinate starts at 0. The
  // calls below guard each argument because arguments are evaluated before this lambda decides
  // which one counts.
  const auto coordinate = [&](std::int32_t existing, double at) {
    if (waypoint) return std::int64_t{existing};
    return point ? edit_detail::rounded(at) : std::int64_t{0};
  };
  std::vector<std::string> options;
  options.reserve(16);
  for (int color = 0; color < 16; ++color) options.push_back(std::to_string(color));
  // The options run from "0" to "15", so a stored colour of 16 or more matches none of them and
  // the form starts at "10" instead.
  const std::string color =
      waypoint && waypoint->color < 16 ? std::to_string(waypoint->color) : std::string("10");
  // A new waypoint starts enabled, with its height recorded as 64 and no turn on teleport. build
  // looks values up by these keys, so a renamed key must be changed there as well.
  return {
      field("name", "名称", "Name", Kind::Text{waypoint ? waypoint->name : ""}),
      field("initials", "缩写", "Initials", Kind::Text{waypoint ? waypoint->initials : ""}),
      field("x", "X", "X",
            Kind::Number{-edit_detail::world_edge, edit_detail::world_edge,
                         coordinate(waypoint ? waypoint->x : 0, point ? point->x : 0)}),
      field("has_y", "记录高度 Y", "Record height (Y)", Kind::Toggle{!waypoint || waypoint->y.has_value()}),
      field("y", "Y", "Y", Kind::Number{-2'048, 4'096, waypoint && waypoint->y ? *waypoint->y : 64}),
      field("z", "Z", "Z",
            Kind::Number{-edit_detail::world_edge, edit_detail::world_edge,
                         coordinate(waypoint ? waypoint->z : 0, point ? point->z : 0)}),
      field("color", "颜色", "Colour", Kind::Choice{options, color}),
      field("enabled", "启用", "Enabled", Kind::Toggle{!waypoint || !waypoint->disabled}),
      field("rotate", "传送时转向", "Face a direction on teleport", Kind::Toggle{waypoint && waypoint->rotate_on_tp}),
      field("yaw", "朝向角度", "Facing angle", Kind::Number{-999, 9'999, waypoint ? waypoint->tp_yaw : 0}),
  };
}

std::string fingerprint(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    // The cast keeps bytes from 0x80 up in the range 128 to 255. Where char is signed they would
    // otherwise be sign-extended and flip the upper bits of the hash too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return fmt::format("{:08x}", hash & 0xffffffffULL);
}

// The id is the prefix, file name, line index and fingerprint joined by colons, as in
// "xaero.waypoints:mw$default_1.txt:3:" followed by eight hex digits. parse_id takes it apart
// again, so both must change together.
std::string object_id(std::string_view file, std::size_t line, std::string_view raw) {
  return fmt::format("{}{}:{}:{}", edit_detail::id_prefix, file, line, fingerprint(raw));
}

PluginResult<WaypointId> parse_id(std::string_view id) {
  if (!id.starts_with(edit_detail::id_prefix)) return std::unexpected(answers::failure("not a waypoint"));
  id.remove_prefix(edit_detail::id_prefix.size());
  const auto last = id.rfind(':');
  // A colon at position 0 is refused because last - 1 would wrap round to the largest value and
  // the next search would cover the whole text.
  if (last == std::string_view::npos || last == 0) return std::unexpected(answers::failure("bad waypoint id"));
  const auto middle = id.rfind(':', last - 1);
  if (middle == std::string_view::npos) return std::unexpected(answers::failure("bad waypoint id"));
  const auto line = tervane_text::unsigned_decimal(id.substr(middle + 1, last - middle - 1));
  if (!line || *line > std::numeric_limits<std::size_t>::max()) return std::unexpected(answers::failure("bad waypoint id"));
  return WaypointId{std::string(id.substr(0, middle)), static_cast<std::size_t>(*line),
                    std::string(id.substr(last + 1))};
}

std::string path_of(std::string_view world, const Dimension& dimension, std::string_view file) {
  return fmt::format("xaero/minimap/{}/{}/{}", world, naming::folder_of(dimension), file);
}

PluginResult<WaypointFile> parse(std::string_view bytes) {
  if (!tervane_text::is_valid_utf8(bytes)) return std::unexpected(answers::notice("map-xaero-unreadable"));
  auto file = WaypointFile::parse(bytes);
  // One malformed line rejects the whole file, so an edit never writes back a file that was only
  // partly understood.
  if (std::ranges::any_of(file.lines, &waypoints::Line::malformed))
    return std::unexpected(answers::notice("map-xaero-unreadable"));
  return file;
}

PluginResult<Waypoint> build(const EditValues& values, const std::optional<Waypoint>& existing) {
  // The blank form serves purely as a rule list: each of its keys must be present with a value its
  // kind accepts. Keys the form does not know are ignored.
  for (const auto& form : fields(std::nullopt, std::nullopt)) {
    auto found = values.find(form.key);
    if (found == values.end() || !form.kind.accepts(found->second))
      return std::unexpected(answers::failure("bad " + form.key));
  }
  Waypoint out;
  const auto* name = edit_detail::text(values, "name");
  if (name == nullptr) return std::unexpected(answers::failure("missing name"));
  out.name = std::string(tervane_text::trim(*name));
  const auto name_length = edit_detail::scalar_count(out.name);
  // The length is taken after trimming, so a name of spaces alone counts as 0 and is refused. The
  // limit of 32 counts scalars, not bytes.
  if (name_length == 0 || name_length > 32 || edit_detail::has_line_break(out.name))
    return std::unexpected(edit_detail::invalid("map-edit-name-invalid"));

  const auto* initials = edit_detail::text(values, "initials");
  if (initials == nullptr) return std::unexpected(answers::failure("missing initials"));
  out.initials = std::string(tervane_text::trim(*initials));
  // Blank initials fall back to the first scalar of the name in upper case, so "home" gives "H".
  // The name check above has to run first, since it ensures there is a scalar to take. The limit
  // of 2 below applies to derived initials too.
  if (out.initials.empty()) {
    out.initials = tervane_text::unicode_upper(tervane_text::next_scalar(out.name, 0).bytes);
  }
  if (edit_detail::scalar_count(out.initials) > 2 || edit_detail::has_line_break(out.initials))
    return std::unexpected(edit_detail::invalid("map-edit-initials-invalid"));

  auto color = values.find("color");
  const auto* choice = color == values.end() ? nullptr : std::get_if<edit_detail::Choice>(&color->second);
  if (choice == nullptr) return std::unexpected(answers::failure("missing color"));
  // The colour arrives as decimal text; the bound of 255 keeps the cast to std::uint8_t from
  // wrapping.
  const auto index = tervane_text::unsigned_decimal(choice->value);
  if (!index || *index > 255) return std::unexpected(answers::failure("bad color"));
  out.color = static_cast<std::uint8_t>(*index);

  auto x = edit_detail::number(values, "x");
  if (!x) return std::unexpected(x.error());
  auto has_y = edit_detail::flag(values, "has_y");
  if (!has_y) return std::unexpected(has_y.error());
  // With has_y off, y is not copied to the waypoint, though the form check above still demands an
  // acceptable y value.
  if (*has_y) {
    auto y = edit_detail::number(values, "y");
    if (!y) return std::unexpected(y.error());
    out.y = *y;
  }
  auto z = edit_detail::number(values, "z");
  if (!z) return std::unexpected(z.error());
  auto enabled = edit_detail::flag(values, "enabled");
  if (!enabled) return std::unexpected(enabled.error());
  auto rotate = edit_detail::flag(values, "rotate");
  if (!rotate) return std::unexpected(rotate.error());
  auto yaw = edit_detail::number(values, "yaw");
  if (!yaw) return std::unexpected(yaw.error());
  out.x = *x;
  out.z = *z;
  out.disabled = !*enabled;
  out.rotate_on_tp = *rotate;
  out.tp_yaw = *yaw;
  // The form has no fields for these four members, so an update must carry them over from the old
  // line or they would be lost. A new waypoint keeps the defaults of Waypoint.
  if (existing) {
    out.type = existing->type;
    out.set = existing->set;
    out.visibility_type = existing->visibility_type;
    out.destination = existing->destination;
  }
  return out;
}

// Lists the whole world folder, then keeps the paths that naming::waypoint_file recognises and
// whose folder maps to the wanted dimension. A failed listing is an error, while a listing without
// matches gives an empty vector.
PluginResult<std::vector<std::string>> file_names(HostContext& host, std::string_view world,
                                                  const Dimension& dimension) {
  auto listed = host.list_files(fmt::format("xaero/minimap/{}", world));
  if (!listed) return std::unexpected(listed.error());
  std::vector<std::string> out;
  for (const auto& path : *listed) {
    auto found = naming::waypoint_file(path, world);
    if (found && found->first == dimension) out.emplace_back(found->second);
  }
  return out;
}

// Gives all files or an error: the first file that cannot be read or parsed ends the call, so
// callers never see a partial set. The name is moved into the result only after path_of has used
// it.
PluginResult<std::vector<std::pair<std::string, WaypointFile>>> read_files(HostContext& host, std::string_view world,
                                                                           const Dimension& dimension) {
  auto names = file_names(host, world, dimension);
  if (!names) return std::unexpected(names.error());
  std::vector<std::pair<std::string, WaypointFile>> out;
  for (auto& name : *names) {
    if (host.cancelled()) return std::unexpected(answers::cancelled());
    auto bytes = host.read_file(path_of(world, dimension, name));
    if (!bytes) return std::unexpected(bytes.error());
    auto file = parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!file) return std::unexpected(file.error());
    out.emplace_back(std::move(name), std::move(*file));
  }
  return out;
}

// Checks run from cheap to costly, layer and link before any file access. An error before the
// write returns early and leaves the cache alone.
PluginResult<> apply(overlay::RecentWaypoints& recent, HostContext& host, const ObjectEdit& edit) {
  if (edit.layer != overlay::layer_id) return std::unexpected(answers::failure("unknown layer"));
  const auto world = overlay::minimap_world(edit.context);
  if (!world) return std::unexpected(edit_detail::invalid("map-edit-unlinked"));
  const auto& dimension = edit.context.dimension;
  using Action = tervane_plugin_api::map::EditAction;
  // create empties the cache itself, so returning here skips nothing that the end of this function
  // does.
  if (const auto* create = std::get_if<Action::Create>(&edit.action.value)) {
    return edit_detail::create(recent, host, *world, dimension, *create);
  }
  PluginResult<> written;
  if (const auto* update = std::get_if<Action::Update>(&edit.action.value)) {
    auto loaded = edit_detail::load_line(host, *world, dimension, update->object);
    if (!loaded) return std::unexpected(loaded.error());
    // load_line has confirmed that this line holds a waypoint, so build receives the old one and
    // can keep the members the form does not show.
    auto waypoint = build(update->values, loaded->file.lines[loaded->id.line].waypoint);
    if (!waypoint) return std::unexpected(waypoint.error());
    loaded->file.replace(loaded->id.line, *waypoint);
    written = host.write_file(path_of(*world, dimension, loaded->id.file), edit_detail::bytes_of(loaded->file),
                              loaded->read.info);
  } else {
    const auto& remove = std::get<Action::Delete>(edit.action.value);
    auto loaded = edit_detail::load_line(host, *world, dimension, remove.object);
    if (!loaded) return std::unexpected(loaded.error());
    loaded->file.remove(loaded->id.line);
    written = host.write_file(path_of(*world, dimension, loaded->id.file), edit_detail::bytes_of(loaded->file),
                              loaded->read.info);
  }
  // Runs whether or not the write succeeded, so the next request reads the files again instead of
  // relying on what was cached before the attempt.
  recent.forget();
  return written;
}

}  // namespace tervane_plugin_world_explorer::xaero::edit
