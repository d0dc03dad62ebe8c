#include "tervane_ui/features/accounts/page.hpp"

#include "tervane_ui/live/intent.hpp"

namespace tervane_ui::features::accounts {

void Accounts::answer(live::LiveIntent intent, QWidget*) { keep_waiting(intent.index()); }

}  // namespace tervane_ui::features::accounts
