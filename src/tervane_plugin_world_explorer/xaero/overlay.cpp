/*
 * Answers map requests with the waypoints of the linked Xaero folder as point objects. objects
 * finds the folder with minimap_world, takes the parsed files from RecentWaypoints or reads and
 * stores them, and turns each waypoint inside the area into an object through object_of. Each
 * object carries an id and a filled form, which edit::apply later receives back as an edit. The
 * mutex in RecentWaypoints guards the single cached entry.
 */
#include "tervane_plugin_world_explorer/xaero/overlay.hpp"

#include <array>
#include <cmath>

#include "tervane_plugin_world_explorer/answers.hpp"
#include "tervane_plugin_world_explorer/xaero/edit.hpp"
#include "tervane_plugin_world_explorer/xaero/naming.hpp"

namespace tervane_plugin_world_explorer::xaero::overlay {

namespace overlay_detail {

constexpr auto waypoint_icon = static_cast<tervane_plugin_api::map::MapIcon>(42);
constexpr auto death_icon = static_cast<tervane_plugin_api::map::MapIcon>(43);

// Indexed by the stored colour of a waypoint. The edit form offers only the first 16 entries,
// while files may hold higher numbers.
constexpr std::array<Rgb, 20> colors{{
    {0, 0, 0},      {0, 0, 170},     {0, 170, 0},     {0, 170, 170},   {170, 0, 0},
    {170, 0, 170},  {255, 170, 0},   {170, 170, 170}, {85, 85, 85},    {85, 85, 255},
    {85, 255, 85},  {85, 255, 255},  {255, 85, 85},   {255, 85, 255},  {255, 255, 85},
    {255, 255, 255}, {199, 78, 189}, {58, 179, 218},  {128, 199, 31},  {243, 139, 170},
}};

bool is_death(const waypoints::Waypoint& waypoint) { return waypoint.type == 1 || waypoint.type == 2; }

// The line must hold a waypoint; objects skips those that do not. index has to be the position
// among all lines of the file, and line.raw the unchanged text, since load_line compares both when
// an edit comes back.
MapObject object_of(const OverlayRequest& request, const std::string& file, std::size_t index,
                    const waypoints::Line& line) {
  const auto& waypoint = *line.waypoint;
  auto out = answers::object(request, edit::object_id(file, index, line.raw), file + "#" + std::to_string(index));
  out.edit_fields = edit::fields(waypoint, std::nullopt);
  out.name = waypoint.name;
  // Death comes first, so a disabled death point still gets the death label.
  out.label = is_death(waypoint)   ? "map-xaero-death"
              : waypoint.disabled ? "map-xaero-waypoint-disabled"
                                  : "map-xaero-waypoint";
  if (waypoint.set != waypoints::default_set) out.detail = waypoint.set;
  out.share_text = waypoints::share_string(waypoint, request.context.dimension);
  out.kind.value = tervane_plugin_api::map::MapObjectKind::Point{
      {static_cast<double>(waypoint.x), static_cast<double>(waypoint.z)},
      is_death(waypoint) ? death_icon : waypoint_icon};
  out.color = color_of(waypoint.color);
  // The sign sets disabled waypoints apart from enabled ones in the order value, death points
  // included.
  out.order = waypoint.disabled ? -5 : 5;
  return out;
}

}  // namespace overlay_detail

// The clock is passed in, so the age of the entry can be controlled without waiting for real time.
RecentWaypoints::RecentWaypoints(Clock clock) : clock_(std::move(clock)) {}

// Returns a copy of the files, so the caller can go through them after the lock is released while
// another thread stores or forgets.
std::optional<Files> RecentWaypoints::find(const WorldId& world, const std::string& folder,
                                           const Dimension& dimension) const {
  std::lock_guard guard(lock_);
  if (!entry_ || entry_->world != world || entry_->folder != folder || entry_->dimension != dimension) {
    return std::nullopt;
  }
  // An entry filled at 10.0 s still answers at 10.9 s, but at 11.0 s it counts as too old and the
  // caller reads again.
  if (clock_() - entry_->filled >= std::chrono::seconds(1)) return std::nullopt;
  return entry_->files;
}

// There is one entry in all, so storing another world or dimension replaces the last one. The age
// counts from this call, after the files were read.
void RecentWaypoints::store(const WorldId& world, const std::string& folder, const Dimension& dimension, Files files) {
  const auto now = clock_();
  std::lock_guard guard(lock_);
  entry_ = Entry{world, folder, dimension, now, std::move(files)};
}

void RecentWaypoints::forget() {
  std::lock_guard guard(lock_);
  entry_.reset();
}

std::vector<OverlayInfo> catalog() {
  OverlayInfo info;
  info.id = std::string(layer_id);
  info.title = "map-xaero-waypoints";
  info.dimensions = {Dimension{Dimension::Kind::Overworld, {}}, Dimension{Dimension::Kind::Nether, {}},
                     Dimension{Dimension::Kind::End, {}}};
  // Without a waypoint or point the form starts at x 0 and z 0.
  info.create_fields = edit::fields(std::nullopt, std::nullopt);
  info.group = "map-group-xaero";
  info.icon = overlay_detail::waypoint_icon;
  return {std::move(info)};
}

std::optional<std::string> minimap_world(const WorldContext& context) {
  for (const auto& link : context.links) {
    if (link.kind == tervane_plugin_api::map::SourceLink::Kind::XaeroMinimap) return link.text;
  }
  return std::nullopt;
}

Rgb color_of(std::uint8_t index) {
  return index < overlay_detail::colors.size() ? overlay_detail::colors[index] : Rgb{170, 170, 170};
}

// A world without a minimap link gives an empty list, not an error. A failed read is returned and
// nothing is stored, so the next request tries again.
PluginResult<std::vector<MapObject>> objects(RecentWaypoints& recent, HostContext& host,
                                             const OverlayRequest& request) {
  const auto world = minimap_world(request.context);
  if (!world) return std::vector<MapObject>{};
  // A NaN bound would make every comparison below false and look like an empty area, so it is
  // reported as an error instead.
  for (const double value : {request.min_x, request.min_z, request.max_x, request.max_z}) {
    if (!std::isfinite(value)) return std::unexpected(answers::failure("invalid waypoint bounds"));
  }
  const auto& owner = request.context.world;
  const auto& dimension = request.context.dimension;
  auto files = recent.find(owner, *world, dimension);
  if (!files) {
    auto read = edit::read_files(host, *world, dimension);
    if (!read) return std::unexpected(read.error());
    files = std::move(*read);
    // Stores a copy, because files is still needed for the loop below.
    recent.store(owner, *world, dimension, *files);
  }
  std::vector<MapObject> out;
  for (const auto& [name, file] : *files) {
    for (std::size_t index = 0; index < file.lines.size(); ++index) {
      const auto& line = file.lines[index];
      if (!line.waypoint) continue;
      const auto x = static_cast<double>(line.waypoint->x);
      const auto z = static_cast<double>(line.waypoint->z);
      // The lower bounds are included and the upper ones are not, so neighbouring areas do not
      // both report a waypoint on their shared edge: with max_x 512, x 511 is in and x 512 belongs
      // to the next area.
      if (request.min_x <= x && x < request.max_x && request.min_z <= z && z < request.max_z) {
        out.push_back(overlay_detail::object_of(request, name, index, line));
      }
    }
  }
  return out;
}

}  // namespace tervane_plugin_world_explorer::xaero::overlay
