// The built-in Litematica plug-in: a "Schematics" tab on games that have the mod or schematic
// files, with material-list export, and the layer of the mod's placed schematics on the map.
//
//   auto plugin = std::make_shared<Litematica>();
#pragma once

#include <vector>

#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_plugin_api/view.hpp"

namespace tervane_plugin_litematica::litematica {

using tervane_plugin_api::analysis::GameFacts;
using tervane_plugin_api::map::ObjectEdit;
using tervane_plugin_api::map::MapObject;
using tervane_plugin_api::map::OverlayInfo;
using tervane_plugin_api::map::OverlayRequest;
using tervane_plugin_api::map::WorldContext;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::Manifest;
using tervane_plugin_api::plugin::PluginResult;
using tervane_plugin_api::plugin::Words;
using tervane_plugin_api::view::View;

// One object plays three roles: the plug-in itself, the provider of the map layer and the instance
// tab. It has no data members and its methods are const, so nothing is remembered between calls;
// what a call needs arrives through its arguments.
class Litematica final : public tervane_plugin_api::plugin::Plugin,
                         public tervane_plugin_api::map::OverlayProvider,
                         public tervane_plugin_api::view::InstanceTab {
 public:
  // Returns this object itself, as instance_tab does, so the pointer is valid just as long as the
  // plug-in and must not be deleted by the caller.
  const tervane_plugin_api::map::OverlayProvider* overlay_provider() const override { return this; }
  Manifest manifest() const override;
  const tervane_plugin_api::view::InstanceTab* instance_tab() const override { return this; }

  std::vector<OverlayInfo> overlays() const override;
  std::vector<OverlayInfo> overlays_for(const WorldContext& context) const override;
  PluginResult<std::vector<MapObject>> objects(HostContext& host, const OverlayRequest& request) const override;
  PluginResult<> apply(HostContext& host, const ObjectEdit& edit) const override;

  Words title() const override;
  // True when the game has the mod or when its schematics folder has files; either one is enough.
  bool appears(const GameFacts& facts, HostContext& host) const override;
  PluginResult<View> view(HostContext& host, const tervane_json::Value& state) const override;
  // The action is a verb and a path, such as "export:schematics/a.litematic" or "reveal:" with a
  // path. The state comes back unchanged, and the outcome is in the effects: a file to save, a
  // path to show or a notice.
  PluginResult<tervane_plugin_api::view::Update> update(HostContext& host, const tervane_json::Value& state,
                                                        std::string_view action) const override;
};

}  // namespace tervane_plugin_litematica::litematica
