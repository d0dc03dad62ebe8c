// The Xaero map-mod folders of a game and their attachment to its worlds: a save linked to a
// minimap folder reads that folder's waypoints and the world maps of the same name; an unlinked
// save is offered the minimap folder named like it; a "Multiplayer_<address>" folder nobody linked
// becomes a server world of its own. Folders behind a link are never listed.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/worlds/map/store.hpp"

namespace tervane_core::worlds::map::xaero {

inline constexpr std::string_view server_prefix = "Multiplayer_";

// The usable sub-folders of `relative` ("/"-separated) under the game folder, sorted: real
// folders with UTF-8 names, no dot names and no "backup" folders.
std::vector<std::string> dirs(const std::filesystem::path& game, std::string_view relative);
std::vector<std::string> minimap_dirs(const std::filesystem::path& game);
// Each world-map folder with its sub-maps as "<folder>/<dimension>/mw$<name>".
std::map<std::string, std::vector<std::string>> world_map_ids(const std::filesystem::path& game);

void attach(std::vector<WorldMapContext>& worlds, std::string_view instance, const std::vector<std::string>& minimap,
            const std::map<std::string, std::vector<std::string>>& world_maps,
            const std::map<std::string, std::string>& links);

// Links a save to an existing minimap folder (names compared byte for byte); the text of a
// failure is shown as it stands.
std::expected<void, std::string> link(const std::filesystem::path& db, const std::filesystem::path& game,
                                      std::string_view instance, std::string_view folder, std::string_view xaero_dir);

// The game's mappable worlds: its saves, then the Xaero server worlds, then the stored seeds.
std::expected<std::vector<WorldMapContext>, std::string> mappable_worlds(const std::filesystem::path& db,
                                                                         const std::filesystem::path& game,
                                                                         std::string_view instance);

}  // namespace tervane_core::worlds::map::xaero
