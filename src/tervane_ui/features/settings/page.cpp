#include "tervane_ui/features/settings/page.hpp"

#include "tervane_ui/live/intent.hpp"

namespace tervane_ui::features::settings {

void Settings::answer(live::LiveIntent intent, QWidget*) { keep_waiting(intent.index()); }

}  // namespace tervane_ui::features::settings
