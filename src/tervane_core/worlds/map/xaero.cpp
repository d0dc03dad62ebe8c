/*
 * Lists the Xaero folders under a game and joins them to the game's worlds. Everything read from
 * disk goes through one walker that refuses links, and the minimap names it returns are the only
 * ones a save can be linked to. To build the world list, the saves are read first, the stored
 * links and both folder listings are applied to them, server worlds are appended, and the stored
 * seeds come last. A link is stored by name only, so it is checked against the disk again each
 * time the list is built.
 */
#include "tervane_core/worlds/map/xaero.hpp"

#include <algorithm>
#include <set>

#include "tervane_core/worlds/map/context.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::map::xaero {

namespace fs = std::filesystem;
using tervane_plugin_api::map::SourceLink;

namespace {

// True for "backup" alone, since all_of holds for an empty rest, and for "backup--", but not for
// "backup-1".
bool is_backup(std::string_view name) {
  if (!name.starts_with("backup")) return false;
  name.remove_prefix(6);
  return std::ranges::all_of(name, [](char c) { return c == '-'; });
}

// The minimap link goes in first, then the world maps in the order given. A folder without world
// maps gets just the minimap link.
void add_world_maps(WorldContext& context, const std::map<std::string, std::vector<std::string>>& world_maps,
                    const std::string& folder) {
  context.links.push_back({.kind = SourceLink::Kind::XaeroMinimap, .text = folder, .value = 0});
  if (const auto found = world_maps.find(folder); found != world_maps.end()) {
    for (const auto& id : found->second) {
      context.links.push_back({.kind = SourceLink::Kind::XaeroWorldMap, .text = id, .value = 0});
    }
  }
}

}  // namespace

// Each failure gives an empty or shorter list and no error, so a game without these folders looks
// like one with none in them.
std::vector<std::string> dirs(const fs::path& game, std::string_view relative) {
  auto folder = game;
  std::size_t start = 0;
  while (start <= relative.size()) {
    // Without a further slash find returns npos, which min cuts to the length; start then passes
    // the end and the loop stops after the last part.
    const auto end = std::min(relative.find('/', start), relative.size());
    const auto part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    folder /= fs::path(std::string(part));
    std::error_code ec;
    // Checked at each step, as a link higher up would lead the whole listing out of the game
    // folder. A missing folder is no link and is caught when the iterator fails to open.
    if (fs::is_symlink(fs::symlink_status(folder, ec))) return {};
  }
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return {};
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code type_error;
    // symlink_status does not follow links, so a link to a folder is not taken for a folder here.
    const auto status = it->symlink_status(type_error);
    if (type_error || !fs::is_directory(status)) continue;
    auto name = it->path().filename().string();
    if (!tervane_text::is_valid_utf8(name) || name.starts_with('.') || is_backup(name)) continue;
    names.push_back(std::move(name));
  }
  // Directory order is unspecified, and callers pass this order on to the world list.
  std::ranges::sort(names);
  return names;
}

std::vector<std::string> minimap_dirs(const fs::path& game) { return dirs(game, "xaero/minimap"); }

std::map<std::string, std::vector<std::string>> world_map_ids(const fs::path& game) {
  std::map<std::string, std::vector<std::string>> maps;
  for (const auto& world : dirs(game, "xaero/world-map")) {
    // Creates the entry even when no sub-map is found, so an empty world folder still appears in
    // the result.
    auto& ids = maps[world];
    // Ids follow this order of dimensions and are sorted only within each one.
    for (const std::string_view dimension : {"null", "DIM-1", "DIM1"}) {
      const auto relative = "xaero/world-map/" + world + "/" + std::string(dimension);
      for (const auto& sub : dirs(game, relative)) {
        if (sub.size() >= 3 && sub.starts_with("mw$")) ids.push_back(world + "/" + std::string(dimension) + "/" + sub);
      }
    }
  }
  return maps;
}

void attach(std::vector<WorldMapContext>& worlds, std::string_view instance, const std::vector<std::string>& minimap,
            const std::map<std::string, std::vector<std::string>>& world_maps,
            const std::map<std::string, std::string>& links) {
  // Filled completely before the server loop, because any save, even the last, may have claimed a
  // server folder.
  std::set<std::string> used;
  for (auto& world : worlds) {
    const auto* save = std::get_if<WorldId::Save>(&world.context.world.value);
    if (save == nullptr) continue;
    const auto link = links.find(save->folder);
    // A link to a folder that is gone counts as no link, so the save falls through to the
    // suggestion below.
    if (link != links.end() && std::ranges::find(minimap, link->second) != minimap.end()) {
      add_world_maps(world.context, world_maps, link->second);
      used.insert(link->second);
      continue;
    }
    world.xaero_suggestion.reset();
    // A save that happens to be named like a server folder is not offered it.
    const auto same = std::ranges::find_if(
        minimap, [&](const std::string& name) { return name == save->folder && !name.starts_with(server_prefix); });
    if (same != minimap.end()) world.xaero_suggestion = *same;
  }
  // Runs after the save loop also because push_back may move the vector's elements, which would
  // break the reference held there. "Multiplayer_play" becomes the server "play"; the bare prefix
  // gives an empty address.
  for (const auto& name : minimap) {
    if (!name.starts_with(server_prefix) || used.contains(name)) continue;
    WorldMapContext server;
    const auto address = name.substr(server_prefix.size());
    server.context.world = {WorldId::Server{std::string(instance), address}};
    server.name = address;
    add_world_maps(server.context, world_maps, name);
    worlds.push_back(std::move(server));
  }
}

std::expected<void, std::string> link(const fs::path& db, const fs::path& game, std::string_view instance,
                                      std::string_view folder, std::string_view xaero_dir) {
  // Accepting only listed names also keeps out dot names, backups, links and anything with a path
  // in it.
  const auto names = minimap_dirs(game);
  if (std::ranges::find(names, xaero_dir) == names.end()) return std::unexpected("unknown Minimap directory");
  if (auto stored = seeds::link(db, instance, folder, xaero_dir); !stored)
    return std::unexpected(stored.error().message());
  return {};
}

std::expected<std::vector<WorldMapContext>, std::string> mappable_worlds(const fs::path& db, const fs::path& game,
                                                                         std::string_view instance) {
  auto worlds = context::contexts(instance, game);
  if (!worlds) return std::unexpected(worlds.error().message());
  auto linked = seeds::links(db, instance);
  if (!linked) return std::unexpected(linked.error().message());
  attach(*worlds, instance, minimap_dirs(game), world_map_ids(game), *linked);
  auto stored = seeds::load(db, instance);
  if (!stored) return std::unexpected(stored.error().message());
  worlds->insert(worlds->end(), std::make_move_iterator(stored->begin()), std::make_move_iterator(stored->end()));
  // The local result has another error type than the return type, so the vector is moved out of
  // it.
  return std::move(*worlds);
}

}  // namespace tervane_core::worlds::map::xaero
