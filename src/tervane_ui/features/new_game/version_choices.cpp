/*
 * Keeps a picker's selection in step with its choices, and applies the search rule to a whole
 * list.
 */
#include "tervane_ui/features/new_game/version_choices.hpp"

#include <algorithm>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"

namespace tervane_ui::features::new_game {

void PickerState::set_choices(PickerChoices next, std::optional<std::string> next_selection) {
  choices = std::move(next);
  // `list()` is read after the move, so the old selection is looked up among the new choices. If
  // 1.21.4 is chosen and still listed, `next_selection` is ignored. A loading or failed state has
  // no list and so takes `next_selection`, even an empty one.
  if (const auto* now = list(); now && selection &&
                                std::ranges::any_of(*now, [&](const Choice& c) { return c.version == *selection; })) {
    return;
  }
  selection = std::move(next_selection);
}

void PickerState::set_loading() {
  choices = PickerLoading{};
  selection.reset();
}

std::string search_needle(std::string_view typed) { return tervane_text::unicode_lower(tervane_text::trim(typed)); }

std::vector<std::size_t> listed_choices(const std::vector<Choice>& choices, std::string_view typed, bool show_all) {
  const std::string needle = search_needle(typed);
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const std::string lowered = tervane_text::unicode_lower(choices[i].version);
    if (listed(choices[i].shown_by_default, lowered, needle, show_all)) out.push_back(i);
  }
  return out;
}

}  // namespace tervane_ui::features::new_game
