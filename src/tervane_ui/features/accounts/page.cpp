/*
 * Turns a pick that may be out of date into an index valid for the list as it is now.
 */
#include "tervane_ui/features/accounts/page.hpp"

#include <algorithm>

namespace tervane_ui::features::accounts {

std::optional<std::size_t> detail_row(const std::vector<live::AccountRow>& rows, std::optional<std::size_t> selected) {
  if (rows.empty()) return std::nullopt;
  std::size_t wanted = 0;
  if (selected) {
    wanted = *selected;
  } else {
    auto current = std::ranges::find_if(rows, [](const live::AccountRow& row) { return row.selected; });
    if (current != rows.end()) wanted = static_cast<std::size_t>(current - rows.begin());
  }
  // The empty list returned above, so the subtraction cannot wrap; pick 5 of 3 rows gives 2.
  return std::min(wanted, rows.size() - 1);
}

}  // namespace tervane_ui::features::accounts
