// The native presence service: the Discord activity each plug-in asks to show. It keeps the
// wanted activity per plug-in and drops it when the plug-in is switched off, changes settings
// or is stopped; publishing it to the Discord client is the presence worker's business.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_plugin_api/launch.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_core::plugins {

class Native {
 public:
  // Sets (or with none clears) the plug-in's activity. The application id must be decimal
  // digits and the lines at most 128 bytes.
  tervane_plugin_api::plugin::PluginResult<> update(std::string_view plugin,
                                                     const tervane_plugin_api::launch::DiscordActivity* activity);
  void clear(std::string_view plugin);
  // A state change: a plug-in switched off loses its activity.
  void state_changed(std::string_view plugin, bool enabled);

  std::optional<tervane_plugin_api::launch::DiscordActivity> activity(std::string_view plugin) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, tervane_plugin_api::launch::DiscordActivity, std::less<>> activities_;
};

}  // namespace tervane_core::plugins
