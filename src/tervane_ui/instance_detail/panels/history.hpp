// The rows of a game's history tab: changes or play sessions, newest first. A change reads its
// verb and subject over how long ago it was; a session its outcome over when and how long.
// Crashed or unstarted sessions are marked failed and can be inspected.
//
//   for (const EventRow& row : event_rows(history, HistoryView::Sessions, now)) add(row);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/instances/history.hpp"

namespace tervane_ui::instance_detail::panels::history {

enum class HistoryView : std::uint8_t { Changes, Sessions, Snapshots };
// Stored views above 2 show the snapshots.
constexpr HistoryView view_of(std::size_t stored) { return static_cast<HistoryView>(stored > 2 ? 2 : stored); }

struct EventRow {
  std::string title;
  std::string detail;
  bool failed = false;
  // A failed session's (start, length): its crash report opens from the row.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> inspect;
};

// `now`: Unix seconds.
std::vector<EventRow> event_rows(const tervane_core::instances::HistoryRead& history, HistoryView view,
                                 std::uint64_t now);

}  // namespace tervane_ui::instance_detail::panels::history
