// The Accounts page's controller: the signed-in and offline accounts.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "tervane_ui/features/feature.hpp"


namespace tervane_ui::live {
struct LiveIntent;
}

namespace tervane_ui::features::accounts {

// What the shell follows: the list changed, the page wants a redraw, or an account was added
// through a form that a launch opened (the launch goes on in `window`).
struct AccountsEvent {
  enum class Kind : std::uint8_t { ListChanged, Redraw, ContinueLaunch };
  Kind kind = Kind::ListChanged;
  QPointer<QWidget> window;
};

class Accounts final : public Feature {
 public:
  using Feature::Feature;

  // A live request the router sends here; `window` hosts any dialog or picker it opens.
  void answer(live::LiveIntent intent, QWidget* window);

  // The one subscriber of the events (the shell); replaces an earlier one.
  void on_event(std::function<void(const AccountsEvent&)> subscriber) { subscriber_ = std::move(subscriber); }
  // The offline-account form opens; `for_launch` when a launch waits for an account.
  void add_offline(bool for_launch, QWidget* window);
  bool form_for_launch() const { return form_open_ && for_launch_; }
  // The form added an account: the list changed, and a launch that waited for it goes on. A
  // form opened from anywhere else starts nothing.
  void account_added();
  // The form closed without adding an account: a waiting launch is given up.
  void form_closed();

 private:
  void emit_event(const AccountsEvent& event) const {
    if (subscriber_) subscriber_(event);
  }

  std::function<void(const AccountsEvent&)> subscriber_;
  QPointer<QWidget> form_window_;
  bool form_open_ = false;
  bool for_launch_ = false;
};

}  // namespace tervane_ui::features::accounts
