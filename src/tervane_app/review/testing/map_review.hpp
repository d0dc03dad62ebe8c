// The world map for the review tool: a game with a generated save and Xaero waypoints, its Map
// tab, the map popped out, the layers popover and a waypoint's card.
#pragma once

#include <filesystem>
#include <string>

namespace tervane_app::startup {
class Program;
}

namespace tervane_app::review {

// Writes {tone}-map-tab.png, -map-layers.png, -map-card.png and -map-window.png.
bool write_map(startup::Program& program, const std::filesystem::path& out, const std::string& tone);

}  // namespace tervane_app::review
