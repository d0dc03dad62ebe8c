/*
 * Handles a routed live request by passing its variant index to `keep_waiting`.
 */
#include "tervane_ui/features/activity/activity.hpp"

#include "tervane_ui/live/intent.hpp"

namespace tervane_ui::features::activity {

void Activity::answer(live::LiveIntent intent, QWidget*) { keep_waiting(intent.index()); }

}  // namespace tervane_ui::features::activity
