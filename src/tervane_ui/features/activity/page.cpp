/*
 * Decides whether two sets of inputs would draw the same page, and maps a tab number to its label
 * id and to the task category it filters by.
 */
#include "tervane_ui/features/activity/page.hpp"

#include <algorithm>
#include <array>

namespace tervane_ui::features::activity {

namespace {

// Two absent rates are equal, an absent and a present one are not.
bool same_rate(const std::optional<double>& a, const std::optional<double>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;  // NOLINT(clang-diagnostic-float-equal): equal as numbers is the rule
}

}  // namespace

bool same_inputs(const ActivityInputs& a, const ActivityInputs& b) {
  if (a.rows.size() != b.rows.size() || a.rows != b.rows) return false;
  if (a.connections != b.connections || a.connection_limit != b.connection_limit) return false;
  if (!same_rate(a.speed, b.speed)) return false;
  if (a.speed_sample.has_value() != b.speed_sample.has_value()) return false;
  if (a.speed_sample && (!same_rate(a.speed_sample->rate, b.speed_sample->rate) ||
                         a.speed_sample->bytes != b.speed_sample->bytes || a.speed_sample->at != b.speed_sample->at)) {
    return false;
  }
  return a.known_games == b.known_games;
}

const char* tab_label(std::size_t tab) {
  static constexpr std::array<const char*, tab_count> labels = {
      "activity-tab-all", "activity-tab-download", "activity-tab-install", "activity-tab-update", "activity-tab-repair"};
  // Tab 7 becomes min(7, 4) = 4 and reads the last label, so the index stays inside the array.
  // `tab_category` clamps the same way, which keeps label and category in step.
  return labels[std::min(tab, tab_count - 1)];
}

std::optional<tervane_core::activity::TaskCategory> tab_category(std::size_t tab) {
  using tervane_core::activity::TaskCategory;
  switch (std::min(tab, tab_count - 1)) {
    case 1: return TaskCategory::Download;
    case 2: return TaskCategory::Install;
    case 3: return TaskCategory::Update;
    case 4: return TaskCategory::Repair;
    default: return std::nullopt;
  }
}

}  // namespace tervane_ui::features::activity
