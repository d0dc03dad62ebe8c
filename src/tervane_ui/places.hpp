// One world or one server as a list item: the home page's places and the worlds and servers
// tabs of a game's page draw them alike.
//
//   auto item = world_item(world, playing, colors, now_seconds);      // then .lead(), .actions()
//   auto item = server_item(3, entry, live::Online{status}, colors);
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/worlds/multiplayer/server_list.hpp"
#include "tervane_core/worlds/saves.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/item.hpp"
#include "tervane_ui/live/home.hpp"

namespace tervane_ui::places {

// "Hardcore" whatever the mode, else the mode 0 to 3; none for another mode number.
std::optional<std::string> world_mode(const tervane_core::worlds::WorldInfo& world);
// The mode (solid), "Cheats" when commands are allowed, the version when known (both plain).
std::vector<std::pair<std::string, kit::TagKind>> world_tags(const tervane_core::worlds::WorldInfo& world);

// The world's name (its folder as a note when that differs), a damaged or playing status, its
// tags and how long ago it was last played at `now` (seconds since the epoch).
kit::Item world_item(const tervane_core::worlds::WorldInfo& world, bool playing, const kit::KitColors& colors,
                     std::uint64_t now);
// The server's name with its address; checking (also when never asked), offline, or its answer:
// version tag, players, signal bars ("server-signal-<index>"), message of the day.
kit::Item server_item(std::uint64_t index, const tervane_core::worlds::multiplayer::ServerEntry& server,
                      const std::optional<live::ServerState>& state, const kit::KitColors& colors);

// A picture file (a world's icon) through the picture cache in a 48 px tile, the generated cover
// of the seed while it loads or when it cannot be read.
QWidget* file_cover(const std::filesystem::path& icon, std::uint32_t seed, std::uint8_t palette,
                    const kit::KitColors& colors);

}  // namespace tervane_ui::places
