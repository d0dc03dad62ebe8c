/*
 * Builds the rows of the history tab in one backward walk over the stored events. The chosen view
 * decides which kind of event is kept, and `labels` and `live::relative_time` word each kept
 * event. Ages are measured against the caller's `now`, so the texts do not advance until the rows
 * are built again.
 */
#include "tervane_ui/instance_detail/panels/history.hpp"

#include <fmt/format.h>

#include "tervane_ui/instance_detail/panels/labels.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::instance_detail::panels::history {

using tervane_core::instances::ChangeEvent;
using tervane_core::instances::SessionEvent;
using tervane_core::instances::SessionOutcome;

std::vector<EventRow> event_rows(const tervane_core::instances::HistoryRead& history, HistoryView view,
                                 std::uint64_t now) {
  std::vector<EventRow> rows;
  // The reverse walk yields newest first because the events are stored oldest first.
  for (auto event = history.events.rbegin(); event != history.events.rend(); ++event) {
    if (view == HistoryView::Changes) {
      const auto* change = std::get_if<ChangeEvent>(&*event);
      if (change == nullptr) continue;
      rows.push_back(EventRow{.title = fmt::format("{} {}", labels::change_label(change->kind), change->subject),
                              .detail = live::relative_time(change->at, now).text(),
                              .failed = false,
                              .inspect = std::nullopt});
    } else if (view == HistoryView::Sessions) {
      const auto* session = std::get_if<SessionEvent>(&*event);
      if (session == nullptr) continue;
      // An outcome such as `FailedToPrepare` or `Stopped` is not marked failed, and so gets no
      // `inspect` either.
      const bool failed =
          session->outcome == SessionOutcome::Crashed || session->outcome == SessionOutcome::FailedToStart;
      EventRow row{.title = labels::outcome_label(session->outcome),
                   .detail = fmt::format("{} \u00B7 {}", live::relative_time(session->started, now).text(),
                                         labels::duration_label(session->seconds)),
                   .failed = failed,
                   .inspect = std::nullopt};
      if (failed) row.inspect = std::pair{session->started, session->seconds};
      rows.push_back(std::move(row));
    }
  }
  // For `HistoryView::Snapshots` neither branch matches, so the result is empty.
  return rows;
}

}  // namespace tervane_ui::instance_detail::panels::history
