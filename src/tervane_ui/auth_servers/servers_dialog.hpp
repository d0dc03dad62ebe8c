// The authentication servers dialog: every known server with the number of accounts signed in
// on it, finding a server from a typed address and adding it, and removing a server after a
// confirmation. It holds presentation state only: intents go to the Accounts page through
// `send`, and the page answers with `listed`, `located` or `change_failed`.
//
//   auto* dialog = new ServersDialog(send, rows);   // the built-in preset first
//   ServersDialog::open(dialog, window);             // over the sign-in dialog when one is open
//
// A lookup answer that no lookup waits for changes nothing. UI thread only.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tervane_core/accounts/yggdrasil/server.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/live/accounts.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tervane_ui::auth_servers {

struct ServerRow {
  // The API root exactly as the core lists it.
  std::string url;
  // The server's name, else its address.
  std::string name;
  std::size_t accounts = 0;
  bool builtin = false;
  bool operator==(const ServerRow&) const = default;
};

namespace intent {
struct Locate {
  std::string address;
  bool operator==(const Locate&) const = default;
};
struct Add {
  tervane_core::accounts::yggdrasil::AuthServer server;
  bool operator==(const Add&) const = default;
};
struct Remove {
  std::string url;
  bool operator==(const Remove&) const = default;
};
}  // namespace intent

using ServerIntent = std::variant<intent::Locate, intent::Add, intent::Remove>;

namespace lookup {
struct Idle {
  bool operator==(const Idle&) const = default;
};
struct Finding {
  bool operator==(const Finding&) const = default;
};
struct Found {
  tervane_core::accounts::yggdrasil::AuthServer server;
  bool operator==(const Found&) const = default;
};
}  // namespace lookup

using Lookup = std::variant<lookup::Idle, lookup::Finding, lookup::Found>;

class ServersDialog final : public kit::DialogPanel {
 public:
  using Send = std::function<void(ServerIntent)>;

  static constexpr int width_px = 480;

  ServersDialog(Send send, std::vector<ServerRow> rows, QWidget* parent = nullptr);
  ~ServersDialog() override;

  // Shows the dialog over whatever dialog the window shows; false (and the dialog deleted) when
  // the window has no overlay root.
  static bool open(ServersDialog* dialog, QWidget* window);

  // Find: sends `Locate` with the trimmed address unless it is empty or a lookup runs.
  void locate();
  // The lookup's answer; false when no lookup waited for it.
  bool located(const std::expected<tervane_core::accounts::yggdrasil::AuthServer, live::AccountFailure>& result);
  // An add or remove finished: the rows after it.
  void listed(std::vector<ServerRow> rows);
  void change_failed(const live::AccountFailure& failure);
  // The Add key of a found server.
  void add();
  // Opens the removal confirmation of a row that is not built in.
  void ask_remove(std::size_t row);
  void close();

  const std::vector<ServerRow>& rows() const { return rows_; }
  const Lookup& lookup() const { return lookup_; }
  const std::optional<live::AccountFailure>& failure() const { return failure_; }
  // The found server is already one of the rows, byte for byte.
  bool found_is_listed() const;
  QLineEdit* address_input() const { return input_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void rebuild_rows();

  Send send_;
  std::vector<ServerRow> rows_;
  Lookup lookup_ = lookup::Idle{};
  std::optional<live::AccountFailure> failure_;
  bool technical_open_ = false;

  QVBoxLayout* row_list_ = nullptr;
  QLineEdit* input_ = nullptr;
  key::KeyButton* find_ = nullptr;
  QWidget* found_ = nullptr;
  QLabel* found_name_ = nullptr;
  QLabel* found_address_ = nullptr;
  QLabel* found_warning_ = nullptr;
  QLabel* found_listed_ = nullptr;
  key::KeyButton* add_ = nullptr;
  QWidget* failure_row_ = nullptr;
  QLabel* failure_text_ = nullptr;
  QLabel* technical_text_ = nullptr;
  key::KeyButton* technical_ = nullptr;
  key::KeyButton* close_ = nullptr;
  key::KeyButton* close_key_ = nullptr;
};

}  // namespace tervane_ui::auth_servers
