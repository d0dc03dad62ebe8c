/*
 * Turns the colon-separated waypoint lines of the minimap mod into Waypoint values and back.
 * WaypointFile::parse cuts a file into lines that keep their raw bytes and hands those starting
 * with "waypoint:" to parse_line, while text() joins the raw bytes again, so untouched lines come
 * out unchanged. push and replace write a line's raw text through format_line and set its waypoint
 * with it, keeping the two in step. share_string builds a separate one-line form that names the
 * dimension.
 */
#include "tervane_plugin_world_explorer/xaero/waypoints.hpp"

#include <charconv>
#include <limits>

namespace tervane_plugin_world_explorer::xaero::waypoints {

namespace waypoints_detail {

constexpr std::string_view escaped_colon = "\xC2\xA7\xC2\xA7";  // "§§"

// Empty parts are kept: "a::b" gives three, and empty text gives one empty part. The views point
// into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Decimal with an optional sign and nothing else.
template <class Int>
std::optional<Int> whole(std::string_view text, bool allow_minus) {
  // After a plus the rest must start with a digit, so "+-5" is refused.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  } else if (allow_minus && text.starts_with('-') && text.size() > 1 && text[1] != '+' && text[1] != '-') {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Only the lower limit needs a check, as the value cannot be above zero here.
    if (value < std::numeric_limits<Int>::min()) return std::nullopt;
    return static_cast<Int>(value);
  }
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Refuses what a cast would wrap: 300 read as an 8-bit color would otherwise become 44.
  if (value > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return std::nullopt;
  return static_cast<Int>(value);
}

std::string escape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // A bare ":" would end the field and shift all those after it.
    if (c == ':') {
      out += escaped_colon;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Returns the whole run of "\r" and "\n" at the end as a view into raw, empty if there is none.
std::string_view terminator(std::string_view raw) {
  std::size_t end = raw.size();
  while (end > 0 && (raw[end - 1] == '\r' || raw[end - 1] == '\n')) --end;
  return raw.substr(end);
}

std::string_view bool_text(bool value) { return value ? "true" : "false"; }

}  // namespace waypoints_detail

// Pairs are taken from the left, so three "§" become ":" followed by one "§".
std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at).starts_with(waypoints_detail::escaped_colon)) {
      out.push_back(':');
      at += waypoints_detail::escaped_colon.size();
    } else {
      out.push_back(text[at++]);
    }
  }
  return out;
}

std::optional<Waypoint> parse_line(std::string_view content) {
  using waypoints_detail::whole;
  const auto parts = waypoints_detail::split(content, ':');
  // Fields 0 to 9 are required. Those from 10 on may be missing and then read as false or 0.
  if (parts.size() < 10 || parts[0] != "waypoint") return std::nullopt;
  Waypoint out;
  out.name = unescape(parts[1]);
  out.initials = unescape(parts[2]);
  const auto x = whole<std::int32_t>(parts[3], true);
  const auto z = whole<std::int32_t>(parts[5], true);
  const auto type = whole<std::int32_t>(parts[8], true);
  // One unreadable required number refuses the whole line, so no waypoint is shown at a made-up
  // place.
  if (!x || !z || !type) return std::nullopt;
  out.x = *x;
  out.z = *z;
  out.type = *type;
  // "~" stands for no height and leaves y empty, which format_line writes as "~" again.
  if (parts[4] != "~") {
    const auto y = whole<std::int32_t>(parts[4], true);
    if (!y) return std::nullopt;
    out.y = *y;
  }
  const auto color = whole<std::uint8_t>(parts[6], false);
  if (!color) return std::nullopt;
  out.color = *color;
  out.disabled = parts[7] == "true";
  // Taken without unescaping, and format_line writes it without escaping, so a set name goes
  // through unchanged.
  out.set = std::string(parts[9]);
  out.rotate_on_tp = parts.size() > 10 && parts[10] == "true";
  // Unlike x or z, an unreadable yaw or visibility type falls back to 0 and the waypoint is kept.
  out.tp_yaw = parts.size() > 11 ? whole<std::int32_t>(parts[11], true).value_or(0) : 0;
  out.visibility_type = parts.size() > 12 ? whole<std::int32_t>(parts[12], true).value_or(0) : 0;
  out.destination = parts.size() > 13 && parts[13] == "true";
  return out;
}

// Writes all fourteen fields even if the line read had only ten, and no line break: callers add
// the ending.
std::string format_line(const Waypoint& waypoint) {
  using waypoints_detail::bool_text;
  std::string out = "waypoint:";
  out += waypoints_detail::escape(waypoint.name) + ":" + waypoints_detail::escape(waypoint.initials) + ":";
  out += std::to_string(waypoint.x) + ":" + (waypoint.y ? std::to_string(*waypoint.y) : "~") + ":";
  out += std::to_string(waypoint.z) + ":" + std::to_string(waypoint.color) + ":";
  out += std::string(bool_text(waypoint.disabled)) + ":" + std::to_string(waypoint.type) + ":" + waypoint.set + ":";
  out += std::string(bool_text(waypoint.rotate_on_tp)) + ":" + std::to_string(waypoint.tp_yaw) + ":";
  out += std::to_string(waypoint.visibility_type) + ":" + std::string(bool_text(waypoint.destination));
  return out;
}

std::string share_string(const Waypoint& waypoint, const Dimension& dimension) {
  std::string place;
  switch (dimension.kind) {
    case Dimension::Kind::Overworld: place = "Internal-overworld-waypoints"; break;
    case Dimension::Kind::Nether: place = "Internal-the-nether-waypoints"; break;
    case Dimension::Kind::End: place = "Internal-the-end-waypoints"; break;
    case Dimension::Kind::Custom: {
      std::string id = dimension.custom;
      for (char& c : id) {
        // The dimension is a single field of the string, so "a:b" has to become
        // "Internal-a-b-waypoints".
        if (c == ':') c = '-';
      }
      place = "Internal-" + id + "-waypoints";
      break;
    }
  }
  std::string out = "xaero-waypoint:";
  out += waypoints_detail::escape(waypoint.name) + ":" + waypoints_detail::escape(waypoint.initials) + ":";
  out += std::to_string(waypoint.x) + ":" + (waypoint.y ? std::to_string(*waypoint.y) : "~") + ":";
  out += std::to_string(waypoint.z) + ":" + std::to_string(waypoint.color) + ":";
  out += std::string(waypoints_detail::bool_text(waypoint.rotate_on_tp)) + ":" + std::to_string(waypoint.tp_yaw) + ":";
  return out + place;
}

WaypointFile WaypointFile::parse(std::string_view text) {
  WaypointFile file;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // The piece keeps its "\n", and a last line without one is taken as it is, so the pieces add
    // up to the input exactly.
    const auto piece = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(piece.size());
    Line line;
    line.raw = std::string(piece);
    // Without this cut a "\r" would stay on the last field, and "true\r" would read as false.
    const auto content = piece.substr(0, piece.size() - waypoints_detail::terminator(piece).size());
    if (content.size() >= 9 && content.starts_with("waypoint:")) {
      line.waypoint = parse_line(content);
      // A malformed line keeps its raw text and is only marked; the caller decides whether to
      // refuse the file.
      line.malformed = !line.waypoint;
    }
    file.lines.push_back(std::move(line));
  }
  return file;
}

std::string WaypointFile::text() const {
  std::string out;
  for (const auto& line : lines) out += line.raw;
  return out;
}

// The new line copies the ending of the last line that has one, so a "\r\n" file stays that way;
// with none to copy it uses "\n".
void WaypointFile::push(const Waypoint& waypoint) {
  std::string ending = "\n";
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    // Lines break only at "\n": a last line left with a lone "\r" has no ending to copy.
    if (const auto found = waypoints_detail::terminator(line->raw); found.ends_with('\n')) {
      ending = std::string(found);
      break;
    }
  }
  // An unfinished last line is ended first, or the new waypoint would become part of it.
  if (!lines.empty() && (lines.back().raw.empty() || !lines.back().raw.ends_with('\n'))) lines.back().raw += ending;
  lines.push_back(Line{format_line(waypoint) + ending, waypoint, false});
}

// Gives nothing, and changes nothing, for an index past the end or a line without a waypoint.
// After a removal, later lines move down by one index.
std::optional<Waypoint> WaypointFile::remove(std::size_t index) {
  if (index >= lines.size() || !lines[index].waypoint) return std::nullopt;
  auto taken = std::move(lines[index].waypoint);
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
  return taken;
}

bool WaypointFile::replace(std::size_t index, const Waypoint& waypoint) {
  if (index >= lines.size() || !lines[index].waypoint) return false;
  auto& line = lines[index];
  // The old ending is copied before raw is overwritten, since terminator returns a view into it. A
  // last line without a break stays without one.
  line.raw = format_line(waypoint) + std::string(waypoints_detail::terminator(line.raw));
  line.waypoint = waypoint;
  return true;
}

}  // namespace tervane_plugin_world_explorer::xaero::waypoints
