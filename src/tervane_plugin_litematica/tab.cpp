/*
 * Handles the tab's two actions, "reveal:" and "export:", each followed by a schematic path.
 * update() has schematic_path check that path first, then either asks for the file to be shown or
 * reads it, counts its materials and offers them as a CSV file. Bad paths and unreadable
 * schematics become notices among the effects, not errors, and the state is passed back unchanged.
 */
#include "tervane_plugin_litematica/tab.hpp"

#include <algorithm>
#include <vector>

#include "tervane_plugin_litematica/text.hpp"

namespace tervane_plugin_litematica::tab {

namespace tab_detail {

using tervane_plugin_api::view::Effect;

constexpr std::string_view ending = ".litematic";

Effect notice(std::string text) { return Effect{Effect::Notice{std::move(text)}}; }

std::string file_stem(std::string_view path) {
  auto name = path.substr(path.rfind('/') + 1);
  while (name.ends_with(ending)) name.remove_suffix(ending.size());
  return std::string(name);
}

}  // namespace tab_detail

// The result is a view into the argument, so the caller's string must outlive it.
std::expected<std::string_view, std::string> schematic_path(std::string_view path) {
  std::string lower(path);
  // Lowers ASCII letters by hand, independent of the locale and leaving UTF-8 bytes alone. The
  // copy serves the ending test, so ".LITEMATIC" passes, while the folder prefix must match
  // exactly.
  std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  bool climbs = false;
  for (std::size_t at = 0; at <= path.size();) {
    const auto end = std::min(path.find('/', at), path.size());
    // Compares whole path parts, so "schematics/a..b.litematic" passes and
    // "schematics/../b.litematic" does not.
    climbs = climbs || path.substr(at, end - at) == "..";
    at = end + 1;
  }
  if (!path.starts_with("schematics/") || !lower.ends_with(tab_detail::ending) || climbs)
    return std::unexpected(std::string(not_a_schematic));
  return path;
}

std::string csv_cell(std::string_view text) {
  std::string cell;
  // Spreadsheets may run a cell with such a first character as a formula; the apostrophe makes it
  // text. It goes in before quoting, so =a,"b" ends up as "'=a,""b""".
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) cell = "'";
  cell += text;
  if (cell.find_first_of(",\"\n\r") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string material_csv(std::string_view locale, const format::Materials& materials) {
  const bool english = text::is_english(locale);
  // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding, which the Chinese
  // header needs.
  std::string out = "\xEF\xBB\xBF";
  out += english ? "Block,Count,Stacks\r\n" : "方块,数量,组数\r\n";
  // The rows borrow their ids from materials instead of copying the strings.
  std::vector<std::pair<std::string_view, std::uint64_t>> rows(materials.begin(), materials.end());
  // Stable over the map's id order, so equal counts stay sorted by id.
  std::ranges::stable_sort(rows, [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [id, count] : rows) {
    out += csv_cell(id) + "," + std::to_string(count) + "," + text::stacks(locale, count) + "\r\n";
  }
  return out;
}

PluginResult<tervane_plugin_api::view::Update> update(HostContext& host, const tervane_json::Value& state,
                                                      std::string_view action) {
  const auto locale = host.locale();
  tervane_plugin_api::view::Update out{state, {}};
  constexpr std::string_view reveal = "reveal:";
  constexpr std::string_view exporting = "export:";
  const bool reveals = action.starts_with(reveal);
  if (!reveals && !action.starts_with(exporting)) return out;
  auto path = schematic_path(action.substr(reveals ? reveal.size() : exporting.size()));
  if (!path) {
    out.effects.push_back(tab_detail::notice(path.error()));
    return out;
  }
  if (reveals) {
    out.effects.push_back({tervane_plugin_api::view::Effect::ShowPath{std::string(*path)}});
    return out;
  }
  const bool english = text::is_english(locale);
  auto bytes = host.read_file(*path);
  // A failure is carried down this chain to the single check below; its text is dropped in favour
  // of one fixed notice.
  auto schematic = bytes ? format::parse(*bytes) : std::unexpected(std::string());
  auto materials = schematic ? schematic->materials() : std::unexpected(schematic.error());
  if (!bytes || !materials) {
    out.effects.push_back(tab_detail::notice(english ? "Not exported: this schematic cannot be read"
                                                     : "没有导出：这个投影读不了"));
    return out;
  }
  const auto csv = material_csv(locale, *materials);
  // In English, "schematics/base/house.litematic" is saved as "house-materials.csv".
  const auto name = tab_detail::file_stem(*path) + (english ? "-materials.csv" : "-材料清单.csv");
  out.effects.push_back({tervane_plugin_api::view::Effect::SaveFile{name, {csv.begin(), csv.end()}}});
  return out;
}

}  // namespace tervane_plugin_litematica::tab
