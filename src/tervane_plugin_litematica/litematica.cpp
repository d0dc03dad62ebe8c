/*
 * Describes the plug-in to the host and hands its work on: map layers to the overlay code and tab
 * actions to the tab code. What is decided here is when the tab appears and that map edits are
 * refused.
 */
#include "tervane_plugin_litematica/litematica.hpp"

#include <algorithm>

#include "tervane_plugin_litematica/overlay.hpp"
#include "tervane_plugin_litematica/tab.hpp"

namespace tervane_plugin_litematica::litematica {

using tervane_plugin_api::plugin::Permission;

Manifest Litematica::manifest() const {
  Manifest out;
  out.id = "tervane.litematica";
  out.version = "0.2.4";
  out.name = Words{"Litematica 投影", "Litematica schematics"};
  out.description = Words{"在投影工作室里浏览游戏的投影文件，查看模型、统计和材料清单。",
                          "Browse the game's schematic files in the schematic studio, with the model, statistics "
                          "and material lists."};
  // The two read folders hold the schematics and the mod's saved placements, which the map layer
  // needs. Writing is limited to *.litematic under schematics.
  out.permissions = {Permission{Permission::ReadFiles{"schematics"}},
                     Permission{Permission::ReadFiles{"config/litematica"}},
                     Permission{Permission::WriteFiles{"schematics", "*.litematic"}}};
  out.api_version = 1;
  out.enabled_by_default = true;
  return out;
}

std::vector<OverlayInfo> Litematica::overlays() const { return overlay::catalog(); }
// The world makes no difference to the list; whether it has placements comes out when objects is
// asked.
std::vector<OverlayInfo> Litematica::overlays_for(const WorldContext&) const { return overlay::catalog(); }

PluginResult<std::vector<MapObject>> Litematica::objects(HostContext& host, const OverlayRequest& request) const {
  return overlay::objects(host, request);
}

// Refuses whatever the edit is, as the placements are only displayed.
PluginResult<> Litematica::apply(HostContext&, const ObjectEdit&) const {
  return std::unexpected(tervane_plugin_api::plugin::PluginError::unavailable("map-edit-unsupported"));
}

Words Litematica::title() const { return Words{"投影", "Schematics"}; }

bool Litematica::appears(const GameFacts& facts, HostContext& host) const {
  // The mod list is at hand, so it is tried before the host is asked to list a folder.
  if (std::ranges::any_of(facts.mods, [](const auto& mod) { return mod.id == "litematica"; })) return true;
  auto listed = host.list_files("schematics");
  // A failed listing counts like an empty folder and hides the tab without raising an error.
  return listed && !listed->empty();
}

// The view names just the folder to show, so neither the state nor the host is needed.
PluginResult<View> Litematica::view(HostContext&, const tervane_json::Value&) const {
  return View{View::Schematics{"schematics"}};
}

PluginResult<tervane_plugin_api::view::Update> Litematica::update(HostContext& host, const tervane_json::Value& state,
                                                                  std::string_view action) const {
  return tab::update(host, state, action);
}

}  // namespace tervane_plugin_litematica::litematica
