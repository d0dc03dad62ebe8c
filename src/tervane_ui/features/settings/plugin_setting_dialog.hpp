// The dialog of one plug-in setting (the page's "Edit" of a plug-in row): a choice of Off and On
// for a toggle, a list for a choice, a line for a text or a number. Saving checks the value as
// the manifest declares it (a whole number within its range, an option of the list) before the
// request goes out; restore defaults sends the manifest's default.
//
//   if (auto spec = plugin_setting_spec(data.plugins, "tervane.discord", "show_game", "en")) open(*spec);
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/settings_dialog/dialog_spec.hpp"

namespace tervane_ui::features::settings {

// None when the plug-in or its setting is not in the list.
std::optional<settings_dialog::DialogSpec<live::LiveIntent>> plugin_setting_spec(
    const std::vector<tervane_core::plugins::PluginInfo>& plugins, std::string_view plugin, std::string_view key,
    std::string_view locale);

}  // namespace tervane_ui::features::settings
