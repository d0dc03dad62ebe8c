// The instance-tab role: a plug-in adds a tab to a game's page naming a view the application
// already has, or describing a panel of sections, lists, tables and keys, and answers the user's
// actions with effects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_json/value.hpp"
#include "tervane_plugin_api/analysis.hpp"
#include "tervane_plugin_api/map.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_api::view {

using plugin::HostContext;
using plugin::PluginResult;

// One row of a list element.
struct ListItem {
  std::string id;
  std::string title;
  std::vector<std::string> tags;
  std::optional<std::string> subtitle;
  std::optional<std::string> note;
  std::optional<map::ImageData> picture;
  std::optional<std::string> action;  // sent as the tab's action when the row is clicked
  bool operator==(const ListItem&) const = default;
};

// A tree of elements; the first two kinds are views the application has, the others a panel
// the plug-in describes. Kinds keep their order: the game page numbers them.
struct View {
  struct WorldMap {
    bool operator==(const WorldMap&) const = default;
  };
  // The schematic studio on a folder relative to the game folder.
  struct Schematics {
    std::string folder;
    bool operator==(const Schematics&) const = default;
  };
  struct Section {
    std::string title;
    std::vector<View> children;
    bool operator==(const Section&) const = default;
  };
  struct List {
    std::vector<ListItem> rows;
    bool operator==(const List&) const = default;
  };
  struct Detail {
    std::string title;
    std::vector<std::pair<std::string, std::string>> facts;  // key, value
    std::vector<View> children;
    std::optional<std::string> subtitle;
    std::optional<map::ImageData> picture;
    bool operator==(const Detail&) const = default;
  };
  struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    bool operator==(const Table&) const = default;
  };
  struct Empty {
    std::string title;
    std::string help;
    bool operator==(const Empty&) const = default;
  };
  struct Text {
    std::string text;
    std::uint8_t style = 0;  // 0 plain, 1 quiet, 2 code
    bool operator==(const Text&) const = default;
  };
  struct Tags {
    std::vector<std::string> tags;
    bool operator==(const Tags&) const = default;
  };
  struct Picture {
    map::ImageData image;
    bool operator==(const Picture&) const = default;
  };
  // A button that opens the 3D preview of a model the plug-in names.
  struct Model {
    std::string name;
    bool operator==(const Model&) const = default;
  };
  struct Key {
    std::string action;
    std::string label;
    bool quiet = false;
    bool confirm = false;  // asks before the action is sent
    bool operator==(const Key&) const = default;
  };
  std::variant<WorldMap, Schematics, Section, List, Detail, Table, Empty, Text, Tags, Picture, Model, Key> value;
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
