// A game page's plug-in tabs on the launcher service: which plug-ins offer a tab for the game,
// what one tab shows, and one action in it. The tab's state lives in the plug-in host for the
// run; an action stores the state the plug-in returns. Plug-ins that give no answer (off,
// paused, without an instance tab, or whose call failed) give no tab, no view and no effects;
// the host records their failures. Only an unknown game is an error. Each blocks on the
// plug-in's call (under the host's deadline): call them from a worker.
//
//   auto tabs = plugin_tabs(service, id);                       // in plug-in id order
//   auto effects = plugin_action(service, id, "tervane.litematica", "export:a.litematic");
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/plugins/tabs.hpp"
#include "tervane_plugin_api/view.hpp"

namespace tervane_core::launcher_service {

class LauncherService;

Result<std::vector<plugins::tabs::PluginTab>> plugin_tabs(LauncherService& service, std::string_view id);

// The tab's view for its stored state; reading it leaves the state as it was.
Result<std::optional<tervane_plugin_api::view::View>> plugin_view(LauncherService& service, std::string_view id,
                                                                  std::string_view plugin);

// The checked effects of the action: paths to show exist inside the plug-in's grants, file
// names to save are one plain name.
Result<std::optional<std::vector<plugins::tabs::PluginEffect>>> plugin_action(LauncherService& service,
                                                                              std::string_view id,
                                                                              std::string_view plugin,
                                                                              std::string_view action);

}  // namespace tervane_core::launcher_service
