// The settings page's texts as owned strings, the form its rows and dialogs take them in.
//
//   row.title = t("settings-language");
#pragma once

#include <string>
#include <string_view>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::features::settings {

inline std::string t(std::string_view id) { return i18n::said(id); }

}  // namespace tervane_ui::features::settings
