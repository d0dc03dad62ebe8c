// The third-party sign-in dialog: the user picks an authentication server, types a user name
// and a password, and picks a character when the account has several. It holds presentation
// state only: intents go to the Accounts page through `send`, and the page answers with
// `failed`, `characters_arrived` or `request_close`.
//
//   auto* dialog = new ThirdPartyDialog(send, servers);   // the preset first
//   ThirdPartyDialog::open(dialog, window);
//   if (!dialog->characters_arrived(list, pending)) abandon(pending);
//
// The password field is masked and emptied when the dialog closes. A dialog closed or destroyed
// while choosing abandons its pending sign-in. UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tervane_core/accounts/yggdrasil/server.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/live/accounts.hpp"
#include "tervane_ui/third_party_login/intent.hpp"

namespace tervane_ui::kit {
class FailureDetail;
}

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tervane_ui::third_party_login {

class ThirdPartyDialog final : public kit::DialogPanel {
 public:
  using Send = std::function<void(ThirdPartyIntent)>;

  static constexpr int width_px = 460;

  ThirdPartyDialog(Send send, std::vector<tervane_core::accounts::yggdrasil::AuthServer> servers,
                   QWidget* parent = nullptr);
  ~ThirdPartyDialog() override;

  // Shows the dialog as the window's dialog with the focus in the user-name field; false (and
  // the dialog deleted) when the window has no overlay root.
  static bool open(ThirdPartyDialog* dialog, QWidget* window);

  // The `SignIn` the form would send now, if it is complete.
  std::optional<intent::SignIn> request() const;
  // Sends the form while editing.
  void submit();
  // The go key: sends the form, or the highlighted character while choosing.
  void go();
  // The cancel key: abandons a character choice, then closes; nothing while signing in.
  void cancel();
  void choose_server(std::size_t row);
  void choose_character(std::size_t row);

  void failed(const live::AccountFailure& failure);
  // Takes a non-empty character list while signing in; false when it was dropped, and the
  // page then abandons the pending sign-in itself.
  bool characters_arrived(std::vector<tervane_core::accounts::yggdrasil::Profile> characters, std::uint64_t pending);
  // The sign-in succeeded: the dialog closes itself.
  void request_close();

  const Phase& phase() const { return phase_; }
  const std::optional<live::AccountFailure>& failure() const { return failure_; }
  std::size_t server() const { return server_; }
  QLineEdit* login_input() const { return login_; }
  QLineEdit* password_input() const { return password_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void rebuild_rows();
  // Escape and the close key: only while nothing is in flight.
  void dismiss();
  // Abandons a character choice, if one is shown.
  void abandon();
  void close_self();

  Send send_;
  std::vector<tervane_core::accounts::yggdrasil::AuthServer> servers_;
  std::size_t server_ = 0;
  Phase phase_ = phase::Editing{};
  std::optional<live::AccountFailure> failure_;

  QWidget* form_ = nullptr;
  QWidget* choice_ = nullptr;
  QVBoxLayout* server_rows_ = nullptr;
  QVBoxLayout* character_rows_ = nullptr;
  QLabel* warning_ = nullptr;
  QLabel* login_caption_ = nullptr;
  QLineEdit* login_ = nullptr;
  QLineEdit* password_ = nullptr;
  kit::FailureDetail* failure_detail_ = nullptr;
  key::KeyButton* manage_ = nullptr;
  key::KeyButton* close_ = nullptr;
  key::KeyButton* cancel_ = nullptr;
  key::KeyButton* go_ = nullptr;
};

}  // namespace tervane_ui::third_party_login
