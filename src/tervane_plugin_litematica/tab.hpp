// The "Schematics" tab's actions: reveal a schematic file, or export its material list as a CSV
// file. A path outside "schematics" is refused with a notice the user sees, never as a plug-in
// fault, so one odd action cannot switch the plug-in off.
//
//   auto answer = update(host, state, "export:schematics/House.litematic");
#pragma once

#include <string>
#include <string_view>

#include "tervane_json/value.hpp"
#include "tervane_plugin_api/view.hpp"
#include "tervane_plugin_litematica/format.hpp"

namespace tervane_plugin_litematica::tab {

using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::string_view not_a_schematic = "not a schematic";

// The path itself when it names a ".litematic" file under "schematics" without "..".
std::expected<std::string_view, std::string> schematic_path(std::string_view path);
// The CSV of a material list: UTF-8 with a byte order mark, "\r\n" line endings, most used first.
std::string material_csv(std::string_view locale, const format::Materials& materials);
// One CSV cell: quoted when it holds a comma, quote or line break, and led by "'" when a
// spreadsheet would take it for a formula.
std::string csv_cell(std::string_view text);
PluginResult<tervane_plugin_api::view::Update> update(HostContext& host, const tervane_json::Value& state,
                                                      std::string_view action);

}  // namespace tervane_plugin_litematica::tab
