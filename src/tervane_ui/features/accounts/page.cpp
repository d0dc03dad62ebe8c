#include "tervane_ui/features/accounts/page.hpp"

#include "tervane_ui/live/intent.hpp"

namespace tervane_ui::features::accounts {

void Accounts::answer(live::LiveIntent intent, QWidget*) { keep_waiting(intent.index()); }

void Accounts::add_offline(bool for_launch, QWidget* window) {
  form_open_ = true;
  for_launch_ = for_launch;
  form_window_ = window;
}

void Accounts::account_added() {
  const bool continues = form_for_launch();
  const QPointer<QWidget> window = form_window_;
  form_closed();
  emit_event({AccountsEvent::Kind::ListChanged, {}});
  if (continues) emit_event({AccountsEvent::Kind::ContinueLaunch, window});
}

void Accounts::form_closed() {
  form_open_ = false;
  for_launch_ = false;
  form_window_ = nullptr;
}

}  // namespace tervane_ui::features::accounts
