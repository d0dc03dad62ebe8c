#include "tervane_ui/features/library/library_actions.hpp"

#include "tervane_ui/live/intent.hpp"

namespace tervane_ui::features::library {

void Library::answer(live::LiveIntent intent, QWidget*) { keep_waiting(intent.index()); }

}  // namespace tervane_ui::features::library
