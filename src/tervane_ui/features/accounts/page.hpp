// What the live feed hands the Accounts page (`AccountsInputs`), what the page tells the shell
// (`AccountsEvent`), and which row the page's detail shows.
//
//   auto shown = detail_row(inputs.accounts, selected);   // the picked row, else the current one
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tervane_ui/live/accounts.hpp"

namespace tervane_ui::features::accounts {

struct AccountsInputs {
  std::vector<live::AccountRow> accounts;  // in the settings' order
  bool loaded = false;                     // the live feed has read the accounts at least once
  bool operator==(const AccountsInputs&) const = default;
};

// What the shell follows: the list changed, the page wants a redraw, or an account was added
// through a form that a launch opened (the launch of `game` goes on in `window`).
struct AccountsEvent {
  enum class Kind : std::uint8_t { ListChanged, Redraw, ContinueLaunch };
  Kind kind = Kind::ListChanged;
  QPointer<QWidget> window;
  std::string game = {};  // ContinueLaunch: the game whose launch asked for the account
};

// The row the detail shows: the picked row, else the first current row, else the first row,
// clamped to the last row; none without rows. The pick is a bare index that survives changes
// of the list.
std::optional<std::size_t> detail_row(const std::vector<live::AccountRow>& rows, std::optional<std::size_t> selected);

}  // namespace tervane_ui::features::accounts
