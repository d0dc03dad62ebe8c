// The Microsoft sign-in dialog: it explains the steps, asks the Accounts page for a sign-in,
// shows the user code (already on the clipboard) and the verification address, waits while the
// user signs in in the browser, and offers "Try again" after a failure. It holds presentation
// state only: intents go to the page through `send`, and the page answers with
// `code_arrived`, `failed` or `request_close`.
//
//   auto* dialog = new SignInDialog(send);
//   SignInDialog::open(dialog, window);                  // in the window's overlay root
//   if (dialog->code_arrived(code, address)) open_verification_page(address);
//
// While a code is asked for or shown only "Cancel sign-in" ends the dialog: Escape, the close
// key and a click outside do nothing. UI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/microsoft_login/phase.hpp"

namespace tervane_ui::kit {
class FailureDetail;
}

class QLabel;

namespace tervane_ui::microsoft_login {

// Opens the verification page in the browser only when it is an https address; the address
// comes from the sign-in service's answer, so anything else is only shown. Answers whether it
// was handed on.
bool open_verification_page(std::string_view address);

class SignInDialog final : public kit::DialogPanel {
 public:
  using Send = std::function<void(SignInIntent)>;

  static constexpr int width_px = 440;

  explicit SignInDialog(Send send, QWidget* parent = nullptr);
  ~SignInDialog() override;

  // Shows the dialog as the window's dialog; false (and the dialog deleted) when the window has
  // no overlay root.
  static bool open(SignInDialog* dialog, QWidget* window);

  // The start key: asks for a sign-in unless one is in progress.
  void start();
  // The cancel key: a sign-in in progress is cancelled; the dialog closes in every phase.
  void cancel();
  // Takes an arrived code while one is asked for and no close was requested: the code goes to
  // the clipboard. False when refused; the page then leaves the browser closed.
  bool code_arrived(const std::string& code, const std::string& address);
  void failed(const live::AccountFailure& failure);
  // The sign-in succeeded: the dialog closes and refuses any code arriving later.
  void request_close();

  const Phase& phase() const { return phase_; }
  bool close_requested() const { return close_requested_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  // Escape, the close key and a click outside: only while nothing is in progress.
  void dismiss();

  Send send_;
  Phase phase_ = phase::Intro{};
  bool close_requested_ = false;

  QWidget* intro_ = nullptr;
  QWidget* requesting_ = nullptr;
  QWidget* waiting_ = nullptr;
  kit::FailureDetail* failed_ = nullptr;
  QLabel* code_lead_ = nullptr;
  QLabel* code_ = nullptr;
  key::KeyButton* copy_ = nullptr;
  key::KeyButton* reopen_ = nullptr;
  key::KeyButton* close_ = nullptr;
  key::KeyButton* cancel_ = nullptr;
  key::KeyButton* start_ = nullptr;
};

}  // namespace tervane_ui::microsoft_login
