// The Accounts page's controller: the account rows the live feed hands it, the row the user
// picked, and the page's work: the offline account form and the adding behind it, removal, and
// opening a skin site.
// Core work runs on the worker pool; its answers come back here on the UI thread and are
// dropped once this controller has gone.
//
//   accounts.set_inputs({.accounts = rows, .loaded = true});   // redraws only when they differ
//   accounts.add_offline(/*for_launch=*/true, window);         // a launch waits for an account
//   accounts.on_event([](const AccountsEvent& e) { ... });      // the shell follows
//
// A changed account list reaches the page through the live feed, never from the work itself.
// Without a worker nothing is added or removed. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "tervane_ui/accounts/account_request.hpp"
#include "tervane_ui/features/accounts/page.hpp"
#include "tervane_ui/features/feature.hpp"

namespace tervane_ui::live {
struct LiveIntent;
}
namespace tervane_ui::accounts {
class AccountForm;
}

namespace tervane_ui::features::accounts {

class Accounts final : public Feature {
  Q_OBJECT

 public:
  using Feature::Feature;

  // A live request the router sends here; `window` hosts any dialog it opens. The sign-in and
  // server kinds wait for their pages.
  void answer(live::LiveIntent intent, QWidget* window);

  // The one subscriber of the events (the shell); replaces an earlier one.
  void on_event(std::function<void(const AccountsEvent&)> subscriber) { subscriber_ = std::move(subscriber); }

  // Replaces the inputs and redraws when they differ from the held ones; false when equal.
  bool set_inputs(AccountsInputs inputs);
  const AccountsInputs& inputs() const { return inputs_; }
  // A click on a list row: the detail shows that row.
  void select(std::size_t row);
  std::optional<std::size_t> selected() const { return selected_; }
  // The row the detail shows now.
  std::optional<std::size_t> detail() const { return detail_row(inputs_.accounts, selected_); }

  // Opens a new offline account form in `window` once the current event has been handled;
  // `for_launch` when a launch waits for an account and goes on once the form added one.
  void add_offline(bool for_launch, QWidget* window);
  // Stores the form's request and answers the form (when it still exists): it closes and
  // "account-added" is posted, or it shows the failure.
  void add_account(QPointer<tervane_ui::accounts::AccountForm> form, QPointer<QWidget> window,
                   const tervane_ui::accounts::AccountRequest& request, bool continue_after);
  // Removes the account; one toast tells how it went.
  void remove(const std::string& key);
  // Opens the skin site of an account of an authentication server: the server's home page from
  // its metadata, else the address itself. Failures stay silent.
  void open_skin_site(const std::string& address);

  std::uint64_t redraws() const { return redraws_; }

 signals:
  // The page should be drawn again.
  void changed();

 private:
  void redraw();
  void emit_event(const AccountsEvent& event) const {
    if (subscriber_) subscriber_(event);
  }

  std::function<void(const AccountsEvent&)> subscriber_;
  AccountsInputs inputs_;
  std::optional<std::size_t> selected_;
  std::uint64_t redraws_ = 0;
};

}  // namespace tervane_ui::features::accounts
