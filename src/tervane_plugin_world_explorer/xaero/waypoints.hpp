// The waypoint files of Xaero's Minimap: one "waypoint:" line per waypoint among comments, the
// "sets:" line and anything else the mod wrote. A file is held as its lines, each with its own
// ending, so a rewrite keeps every untouched line byte for byte.
//
//   auto file = WaypointFile::parse(text);
//   file.push(waypoint);          // on a line of its own, with the file's own line ending
//   write(file.text());
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_api/map.hpp"

namespace tervane_plugin_world_explorer::xaero::waypoints {

using tervane_plugin_api::map::Dimension;

inline constexpr std::string_view default_set = "gui.xaero_default";
// What a waypoint file the mod has never written starts as.
inline constexpr std::string_view new_file_text =
    "#\n#waypoint:name:initials:x:y:z:color:disabled:type:set:rotate_on_tp:tp_yaw:visibility_type:destination\n#\n"
    "sets:gui.xaero_default\n";

struct Waypoint {
  std::string name;
  std::string initials;
  std::int32_t x = 0;
  std::optional<std::int32_t> y;  // none: the mod recorded no height ("~")
  std::int32_t z = 0;
  std::uint8_t color = 0;
  bool disabled = false;
  std::int32_t type = 0;
  std::string set{default_set};
  bool rotate_on_tp = false;
  std::int32_t tp_yaw = 0;
  std::int32_t visibility_type = 0;
  bool destination = false;
  bool operator==(const Waypoint&) const = default;
};

struct Line {
  std::string raw;  // with its ending ("\n", "\r\n" or none)
  std::optional<Waypoint> waypoint;
  bool malformed = false;  // starts with "waypoint:" but does not read
  bool operator==(const Line&) const = default;
};

std::optional<Waypoint> parse_line(std::string_view content);
std::string format_line(const Waypoint& waypoint);
// "§§" back to ":".
std::string unescape(std::string_view text);
std::string share_string(const Waypoint& waypoint, const Dimension& dimension);

class WaypointFile {
 public:
  static WaypointFile parse(std::string_view text);
  std::string text() const;

  void push(const Waypoint& waypoint);
  // Only waypoint lines are removed or replaced; other indexes change nothing.
  std::optional<Waypoint> remove(std::size_t index);
  bool replace(std::size_t index, const Waypoint& waypoint);

  std::vector<Line> lines;
};

}  // namespace tervane_plugin_world_explorer::xaero::waypoints
