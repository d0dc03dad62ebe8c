// The offline account form: a player name and, behind "Advanced options", a UUID of the user's
// choice, checked as they are typed. The form stores nothing: a valid request goes to the
// Accounts page through `send`, and the page answers with `fail` (shown in the form) or
// `finish` (the form closes itself).
//
//   auto* form = new AccountForm(send, /*first=*/rows.empty(), /*ready=*/has_worker());
//   AccountForm::open(form, window);       // in the window's overlay root, focus in the name
//
// Return in either field sends once: a form that waits for its answer sends nothing more, and
// while it waits it cannot be dismissed. A form that is not `ready` (no worker to carry the
// request) keeps its Add key disabled, so it never waits for an answer that cannot come.
// UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "tervane_ui/accounts/account_request.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/live/accounts.hpp"

namespace tervane_ui::kit {
class FailureDetail;
}

class QLabel;
class QLineEdit;


namespace tervane_ui::accounts {

class AccountForm final : public kit::DialogPanel {
 public:
  using Send = std::function<void(AccountRequest)>;

  static constexpr int width_px = 440;

  AccountForm(Send send, bool first, bool ready, QWidget* parent = nullptr);
  ~AccountForm() override;

  // Shows the form as the window's dialog with the focus in the name field; false (and the
  // form deleted) when the window has no overlay root.
  static bool open(AccountForm* form, QWidget* window);

  // The texts of the name and UUID fields.
  std::pair<std::string, std::string> typed() const;
  // What `submit` would send now.
  std::optional<AccountRequest> request() const;
  // Sends the request unless one waits for its answer or the input makes none.
  void submit();
  // The page's answers: a failure to show, or the account was added.
  void fail(const live::AccountFailure& failure);
  void finish();
  void toggle_advanced();

  bool submitting() const { return submitting_; }
  bool advanced() const { return advanced_; }
  bool first() const { return first_; }
  const std::optional<live::AccountFailure>& failure() const { return failure_; }
  QLineEdit* name_input() const { return name_input_; }
  QLineEdit* uuid_input() const { return uuid_input_; }
  // The small line under the name field (help or problem).
  QLabel* name_line() const { return name_line_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void dismiss();

  Send send_;
  bool first_;
  bool ready_;
  bool advanced_ = false;
  bool submitting_ = false;
  std::optional<live::AccountFailure> failure_;
  QLineEdit* name_input_ = nullptr;
  QLineEdit* uuid_input_ = nullptr;
  QLabel* name_line_ = nullptr;
  QWidget* uuid_section_ = nullptr;
  QLabel* uuid_problem_ = nullptr;
  kit::FailureDetail* failure_detail_ = nullptr;
  key::KeyButton* advanced_key_ = nullptr;
  key::KeyButton* close_ = nullptr;
  key::KeyButton* cancel_ = nullptr;
  key::KeyButton* add_ = nullptr;
};

}  // namespace tervane_ui::accounts
