// What the live feed hands the Activity page (`ActivityInputs`), what the page tells the shell
// (`ActivityEvent`), and the page's own requests back to its controller (`ViewIntent`).
//
//   if (!same_inputs(held, fresh)) redraw();     // rows, connections, speed, sample, games
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tervane_core/activity/task_board.hpp"
#include "tervane_ui/live/activity.hpp"

namespace tervane_ui::features::activity {

struct ActivityInputs {
  std::optional<double> speed;  // absent while the live model shows no speed
  std::optional<live::RateSample> speed_sample;
  std::uint64_t connections = 0;
  std::uint64_t connection_limit = 0;
  std::vector<live::ActivityRow> rows;
  std::set<std::string, std::less<>> known_games;
};

// Field by field: floats compared as numbers, so NaN never equals itself.
bool same_inputs(const ActivityInputs& a, const ActivityInputs& b);

enum class ActivityEvent : std::uint8_t {
  ListsChanged = 0,      // the shell reloads its live lists
  InstalledChanged = 1,  // the shell refreshes what is installed
};

// Kind 1 selects the tab `value`; kind 2 opens or closes the row of task `value`.
struct ViewIntent {
  std::uint8_t kind = 0;
  std::uint64_t value = 0;
  bool operator==(const ViewIntent&) const = default;
};

inline constexpr std::size_t tab_count = 5;
// The catalogue id of each category tab, "activity-tab-all" first.
const char* tab_label(std::size_t tab);
// The category a tab shows (none for "all"); a tab beyond the last shows the last.
std::optional<tervane_core::activity::TaskCategory> tab_category(std::size_t tab);

}  // namespace tervane_ui::features::activity
