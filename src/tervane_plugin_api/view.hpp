// The instance-tab role: a plug-in adds a tab to a game's page naming a view the application
// already has, and answers the user's actions with effects.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_json/value.hpp"
#include "tervane_plugin_api/analysis.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_api::view {

using plugin::HostContext;
using plugin::PluginResult;

struct View {
  struct WorldMap {
    bool operator==(const WorldMap&) const = default;
  };
  // The schematic studio on a folder relative to the game folder.
  struct Schematics {
    std::string folder;
    bool operator==(const Schematics&) const = default;
  };
  std::variant<WorldMap, Schematics> value;
  bool operator==(const View&) const = default;
};

struct Effect {
  struct ShowPath {
    std::string path;
    bool operator==(const ShowPath&) const = default;
  };
  struct SaveFile {
    std::string name;  // only the last component is used
    plugin::Bytes bytes;
    bool operator==(const SaveFile&) const = default;
  };
  struct Notice {
    std::string text;
    bool operator==(const Notice&) const = default;
  };
  std::variant<ShowPath, SaveFile, Notice> value;
  bool operator==(const Effect&) const = default;
};

struct Update {
  tervane_json::Value state;
  std::vector<Effect> effects;
};

class InstanceTab {
 public:
  virtual ~InstanceTab() = default;
  virtual plugin::Words title() const = 0;
  virtual bool appears(const analysis::GameFacts& facts, HostContext& host) const = 0;
  virtual PluginResult<View> view(HostContext& host, const tervane_json::Value& state) const = 0;
  virtual PluginResult<Update> update(HostContext& host, const tervane_json::Value& state,
                                      std::string_view action) const = 0;
};

}  // namespace tervane_plugin_api::view
