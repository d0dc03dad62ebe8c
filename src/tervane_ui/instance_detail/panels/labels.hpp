// The words a game's page and its neighbours use for sizes, history changes, play sessions,
// lengths of time and export results. Each gives the message id with its arguments (`Words`),
// so that callers and tests see what is meant and word it in the current language.
//
//   size_label(1'048'576)                       // "1.0 MB"
//   duration_words(3661)                        // {"instance-duration-hours-minutes", hours 1, minutes 1}
//   change_words(ChangeKind::Repaired).text()   // "Repaired"
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tervane_core/instances/history.hpp"
#include "tervane_ui/live/words.hpp"

namespace tervane_ui::instance_detail::panels::labels {

using live::Words;

// Units step by 1024 and keep the names KB, MB and GB; 0 bytes is an em dash.
std::string size_label(std::uint64_t bytes);
std::string_view change_id(tervane_core::instances::ChangeKind kind);
std::string_view outcome_id(tervane_core::instances::SessionOutcome outcome);
Words duration_words(std::uint64_t seconds);

struct ExportReport {
  std::uint64_t linked = 0;   // listed by download address
  std::uint64_t bundled = 0;  // packed into the file
  bool offline = false;       // the catalogue could not be asked
};
Words export_words(const ExportReport& report, const std::filesystem::path& path);

// The same, worded now.
std::string change_label(tervane_core::instances::ChangeKind kind);
std::string outcome_label(tervane_core::instances::SessionOutcome outcome);
std::string duration_label(std::uint64_t seconds);
std::string export_notice(const ExportReport& report, const std::filesystem::path& path);

}  // namespace tervane_ui::instance_detail::panels::labels
