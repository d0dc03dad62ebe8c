// For the library's tests: what the program says, in the current language.
#pragma once

#include <string>
#include <string_view>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::features::library {

inline std::string says(std::string_view id, const std::string& name) {
  return i18n::current_loader().format(id, {{"name", name}});
}
inline std::string says(std::string_view id) { return std::string(i18n::text(id)); }

}  // namespace tervane_ui::features::library
