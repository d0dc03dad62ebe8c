// The Activity page's controller: holds the last inputs the live feed handed it, the chosen
// category tab and the opened rows, and carries out the page's task commands. Pause, resume and
// cancel are short calls into the core's task board; retry and clear-finished run as background
// jobs. What the shell must follow is announced as an `ActivityEvent`.
//
//   activity.set_inputs(inputs);                 // redraws only when they differ
//   activity.apply_view_intent({.kind = 2, .value = task});
//   connect(&activity, &Activity::event, ...);    // ListsChanged, InstalledChanged
//
// Without a worker every command does nothing. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "tervane_core/activity/retry_action.hpp"
#include "tervane_ui/features/activity/page.hpp"
#include "tervane_ui/features/feature.hpp"

class QWidget;

namespace tervane_ui::live {
struct LiveIntent;
}

namespace tervane_ui::features::activity {

class Activity final : public Feature {
  Q_OBJECT

 public:
  using Feature::Feature;

  // A live request the router sends here (cancel, pause, resume, clear finished, retry).
  void answer(live::LiveIntent intent, QWidget* window);
  // The kinds `answer` was handed, in arrival order.
  const std::vector<std::size_t>& answered_kinds() const { return answered_; }

  // Replaces the inputs and redraws when they differ from the held ones; false when equal.
  bool set_inputs(ActivityInputs inputs);
  // Kind 1 chooses a tab (kept as sent), kind 2 opens or closes a row; always redraws.
  void apply_view_intent(ViewIntent intent);

  void cancel(std::uint64_t task);
  void pause(std::uint64_t task);
  void resume(std::uint64_t task);
  // Runs the failed task's operation again as a new task.
  void retry(tervane_core::activity::RetryAction action);
  void clear_finished();

  const ActivityInputs& inputs() const { return inputs_; }
  std::size_t tab() const { return tab_; }
  const std::set<std::uint64_t>& expanded() const { return expanded_; }
  std::uint64_t redraws() const { return redraws_; }

 signals:
  void event(tervane_ui::features::activity::ActivityEvent event);
  // The page should be drawn again.
  void changed();

 private:
  void redraw();
  // The board of the worker's service, or null.
  bool board_ready() const;

  ActivityInputs inputs_;
  std::size_t tab_ = 0;
  std::set<std::uint64_t> expanded_;
  std::uint64_t redraws_ = 0;
  std::vector<std::size_t> answered_;
};

}  // namespace tervane_ui::features::activity
