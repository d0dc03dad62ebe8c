// Plug-in tabs: which tabs a game's page gets from plug-ins with the instance-tab role, what a
// tab shows, what an action in it does, and the small state each tab keeps per game (in memory
// only, null before the first successful action).
//
//   auto tabs = host->tabs(facts, game_folder);                    // in plug-in id order
//   auto effects = host->tab_action("tervane.litematica", game_id, game_folder, "export");
//
// Effects are checked before they reach the game page: a path to show must resolve within the
// plug-in's read grants and exist; a file to save keeps only its last name, and a name that is
// empty, "." or "..", or holds control characters, is dropped.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tervane_plugin_api/plugin.hpp"
#include "tervane_plugin_api/view.hpp"

namespace tervane_core::plugins::tabs {

struct PluginTab {
  std::string plugin_id;
  tervane_plugin_api::plugin::Words title;
  bool operator==(const PluginTab&) const = default;
};

struct PluginEffect {
  struct Reveal {
    std::filesystem::path path;  // absolute, exists
    bool operator==(const Reveal&) const = default;
  };
  struct Save {
    std::string name;  // one plain file name
    tervane_plugin_api::plugin::Bytes bytes;
    bool operator==(const Save&) const = default;
  };
  struct Notice {
    std::string text;
    bool operator==(const Notice&) const = default;
  };
  std::variant<Reveal, Save, Notice> value;
  bool operator==(const PluginEffect&) const = default;
};

// The file name a save effect offers: the text after the last "/" or "\"; none when that is
// empty, "." or "..", or holds a control character (the game page would write it as given).
std::optional<std::string> save_name(std::string_view name);

}  // namespace tervane_core::plugins::tabs
