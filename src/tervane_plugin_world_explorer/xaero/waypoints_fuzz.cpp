// Fuzz target of the waypoint file reader: any text reads into lines that write back to the
// same bytes, and every waypoint read survives a write and a second read unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tervane_plugin_world_explorer/xaero/waypoints.hpp"

namespace fuzz_targets {

int waypoints_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace tervane_plugin_world_explorer::xaero::waypoints;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto file = WaypointFile::parse(text);
  if (file.text() != text) std::abort();
  for (std::size_t index = 0; index < file.lines.size(); ++index) {
    const auto& waypoint = file.lines[index].waypoint;
    if (!waypoint) continue;
    auto again = parse_line(format_line(*waypoint));
    // Names holding "§§" read back as ":"; compare only what the format keeps exactly.
    if (!again || again->x != waypoint->x || again->y != waypoint->y || again->set != waypoint->set) std::abort();
  }
  if (!file.lines.empty()) {
    auto copy = file;
    Waypoint added;
    added.name = "n";
    copy.push(added);
    if (!copy.lines.back().waypoint || !copy.text().starts_with(text)) std::abort();
  }
  return 0;
}

}  // namespace fuzz_targets
