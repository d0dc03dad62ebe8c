/*
 * Translates between Xaero's folder and file names and the map's dimensions, working on text alone
 * without touching the disk. waypoint_file takes a listed path apart from the left, passes the
 * file name through is_transient and parse_file_name and the folder through dimension_of, and
 * gives nothing as soon as one step fails. folder_of goes the other way when a path has to be
 * built.
 */
#include "tervane_plugin_world_explorer/xaero/naming.hpp"

#include <algorithm>

namespace tervane_plugin_world_explorer::xaero::naming {

namespace naming_detail {

constexpr std::string_view prefix = "dim%";

void replace_all(std::string& text, char from, char to) { std::ranges::replace(text, from, to); }

// Empty text gives false, so a ".backup" with no number after it does not count as a match in
// is_transient.
bool all_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace naming_detail

// Accepts plain names as well as "dim%" folders. Any other text after the prefix becomes a custom
// id: "dim%mod$sky%low" gives "mod:sky/low".
std::optional<Dimension> dimension_of(std::string_view folder) {
  if (folder == "Overworld") return Dimension{Dimension::Kind::Overworld, {}};
  if (folder == "Nether") return Dimension{Dimension::Kind::Nether, {}};
  if (folder == "The End") return Dimension{Dimension::Kind::End, {}};
  if (folder.size() < naming_detail::prefix.size() || !folder.starts_with(naming_detail::prefix)) return std::nullopt;
  const auto rest = folder.substr(naming_detail::prefix.size());
  if (rest == "0") return Dimension{Dimension::Kind::Overworld, {}};
  if (rest == "-1") return Dimension{Dimension::Kind::Nether, {}};
  if (rest == "1") return Dimension{Dimension::Kind::End, {}};
  std::string id(rest);
  naming_detail::replace_all(id, '%', '/');
  // Only the first '$' turns into the colon between namespace and path; later ones stay as they
  // are.
  if (auto dollar = id.find('$'); dollar != std::string::npos) id[dollar] = ':';
  return Dimension{Dimension::Kind::Custom, std::move(id)};
}

// Writes the "dim%" form for each kind, so a custom "mod:sky/low" becomes "dim%mod$sky%low".
std::string folder_of(const Dimension& dimension) {
  switch (dimension.kind) {
    case Dimension::Kind::Overworld: return "dim%0";
    case Dimension::Kind::Nether: return "dim%-1";
    case Dimension::Kind::End: return "dim%1";
    case Dimension::Kind::Custom: break;
  }
  std::string id = dimension.custom;
  naming_detail::replace_all(id, ':', '$');
  naming_detail::replace_all(id, '/', '%');
  return std::string(naming_detail::prefix) + id;
}

bool is_transient(std::string_view name) {
  if (name.ends_with(".temp") || name.ends_with(".outdated") || name == ".lock") return true;
  // Searched for anywhere in the name, because a conflict copy can still end in ".txt" and would
  // pass the extension check.
  if (name.find(".sync-conflict-") != std::string_view::npos) return true;
  constexpr std::string_view backup = ".backup";
  // Only digits may follow the last ".backup": "mw$default_1.txt.backup2" is transient,
  // "a.backup2.txt" is not.
  const auto last = name.rfind(backup);
  return last != std::string_view::npos && naming_detail::all_digits(name.substr(last + backup.size()));
}

std::optional<std::pair<std::string, std::string>> parse_file_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || name.substr(dot) != ".txt") return std::nullopt;
  const auto stem = name.substr(0, dot);
  if (stem == "waypoints") return std::pair<std::string, std::string>{"", "waypoints"};
  const auto first = stem.find('_');
  if (first == std::string_view::npos) return std::nullopt;
  auto second = stem.substr(first + 1);
  // The second part stops at the next underscore, so the stem "a_b_c" gives "a" and "b". An
  // underscore that belongs to the part is written "%us%", and the loop below restores it:
  // "a_b%us%c" gives "a" and "b_c".
  second = second.substr(0, second.find('_'));
  std::string number;
  constexpr std::string_view underscore = "%us%";
  for (std::size_t at = 0; at < second.size();) {
    if (second.substr(at).starts_with(underscore)) {
      number.push_back('_');
      at += underscore.size();
    } else {
      number.push_back(second[at++]);
    }
  }
  return std::pair<std::string, std::string>{std::string(stem.substr(0, first)), std::move(number)};
}

std::optional<std::pair<Dimension, std::string_view>> waypoint_file(std::string_view path, std::string_view world) {
  constexpr std::string_view root = "xaero/minimap/";
  if (!path.starts_with(root)) return std::nullopt;
  path.remove_prefix(root.size());
  // Requiring the slash right after the world name keeps "Server_x" from matching files of
  // "Server_x2".
  if (!path.starts_with(world) || path.size() <= world.size() || path[world.size()] != '/') return std::nullopt;
  path.remove_prefix(world.size() + 1);
  const auto slash = path.find('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  const auto folder = path.substr(0, slash);
  const auto name = path.substr(slash + 1);
  // Only files directly inside the dimension folder count; a deeper path is refused.
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  if (name.size() <= 2 || is_transient(name)) return std::nullopt;
  if (!name.starts_with("mw$") && name != "waypoints.txt") return std::nullopt;
  if (!parse_file_name(name)) return std::nullopt;
  auto dimension = dimension_of(folder);
  if (!dimension) return std::nullopt;
  return std::pair<Dimension, std::string_view>{std::move(*dimension), name};
}

}  // namespace tervane_plugin_world_explorer::xaero::naming
