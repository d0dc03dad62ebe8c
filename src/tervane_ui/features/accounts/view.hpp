// The Accounts page as the user sees it. `page_view` turns the controller's state into a plain
// description (texts already worded, what every key and menu entry does); `AccountsPage` draws
// it with the page kit: the header with its keys, then either the empty state or the account
// list beside the detail of one account.
//
//   auto* page = new AccountsPage(accounts, live_sender);   // follows `Accounts::changed`
//
// A list row click only changes the detail (through the controller); every other action leaves
// as a `LiveIntent`. Removal asks first, in the window's dialog. The detail lays its look and
// its facts out as two columns from 968 px of window width, stacked and scrolling below that.
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_ui/features/accounts/accounts_actions.hpp"
#include "tervane_ui/live/intent.hpp"

class QVBoxLayout;

namespace tervane_ui::features::accounts {

// The removal confirmation a menu entry opens.
struct RemoveAsk {
  std::string key;
  std::string name;
  std::string body_id;  // the catalogue id of the confirmation's body
  bool operator==(const RemoveAsk&) const = default;
};

using Does = std::variant<live::LiveIntent, RemoveAsk>;

struct MenuLine {
  std::string label;
  Does does;
  bool dangerous = false;
};

struct ItemView {
  std::string id;  // "account-item-" and the row index
  std::string key;
  std::string name;
  std::string second;  // the kind, or "Sign in again"
  bool second_alert = false;
  bool current = false;
  bool shown = false;  // the detail shows this row
};

struct DetailView {
  std::size_t row = 0;
  std::string key;
  std::string name;
  std::string kind_line;  // the kind, and "Custom UUID" when the account has its own
  std::string uuid;       // dashed
  std::string kind;
  bool needs_sign_in = false;
  bool current = false;
  bool third_party = false;
  std::optional<std::string> site;
  std::optional<live::LiveIntent> make_current;
  std::vector<MenuLine> menu;
};

struct PageView {
  std::optional<std::string> subtitle;  // none before the list has loaded
  std::vector<ItemView> items;          // none: the empty state
  std::optional<DetailView> detail;
};

PageView page_view(const AccountsInputs& inputs, std::optional<std::size_t> selected);
// "account-remove-body-signed-in", "-offline-custom" or "-offline".
std::string_view remove_body(const live::AccountRow& row);

inline constexpr int columns_from_px = 968;
enum class DetailLayout : std::uint8_t { Stacked, Columns };
DetailLayout detail_layout(int window_width);

class AccountsPage : public QWidget {
 public:
  using LiveSender = std::function<void(live::LiveIntent)>;

  AccountsPage(Accounts& accounts, LiveSender live, QWidget* parent = nullptr);
  // Draws the controller's state now (also on every `Accounts::changed`).
  void refresh();
  DetailLayout shown_layout() const { return layout_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void run(const Does& does);
  QWidget* detail(const DetailView& view);
  QWidget* look(const DetailView& view);

  QPointer<Accounts> accounts_;
  LiveSender live_;
  QVBoxLayout* slot_ = nullptr;
  QWidget* shown_ = nullptr;
  DetailLayout layout_ = DetailLayout::Columns;
  bool refresh_queued_ = false;
};

}  // namespace tervane_ui::features::accounts
