// The crash analyzer's texts: for each rule id its title and advice in Chinese and English.
#pragma once

#include <string_view>

namespace tervane_plugin_crash_analyzer::text {

struct Entry {
  std::string_view title_zh;
  std::string_view title_en;
  std::string_view advice_zh;
  std::string_view advice_en;
};

// The texts of a rule id; four empty texts for an id the table does not know.
Entry entry(std::string_view id);

}  // namespace tervane_plugin_crash_analyzer::text
