// What a version picker lists: its choices, its state (loading, failed, or a list) and its
// selection, and the rule that decides which choices a search shows. The picker widget
// (`VersionPicker`) shows a `PickerState`; the form owns it.
//
//   PickerState picker{.id = "new-game-version", .offers_all = true};
//   picker.set_choices(choices, "1.21.4");                 // kept when already chosen and listed
//   listed_choices(choices, " 1.21 ", false);              // every choice whose version has "1.21"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tervane_ui::features::new_game {

struct Choice {
  std::string version;
  std::optional<std::string> tag;  // drawn beside the version
  bool shown_by_default = true;    // listed without a search or the "show all" switch
  bool operator==(const Choice&) const = default;
};

struct PickerLoading {
  bool operator==(const PickerLoading&) const = default;
};
struct PickerFailed {
  std::string message;
  std::string details;  // the failure's own text, behind "Technical details"; may be empty
  bool operator==(const PickerFailed&) const = default;
};
using PickerChoices = std::variant<PickerLoading, PickerFailed, std::vector<Choice>>;

struct PickerState {
  std::string id;
  bool offers_all = false;  // offers the "show all versions" switch
  std::string placeholder{};
  int popup_width = 360;
  PickerChoices choices = PickerLoading{};
  std::optional<std::string> selection{};
  bool disabled = false;

  // A list that holds the present selection keeps it; otherwise `selection` is taken.
  void set_choices(PickerChoices next, std::optional<std::string> next_selection);
  // Back to loading, nothing chosen.
  void set_loading();
  const std::vector<Choice>* list() const { return std::get_if<std::vector<Choice>>(&choices); }
};

// The search text as the rule compares it: trimmed and lower-cased.
std::string search_needle(std::string_view typed);
// Whether a choice is listed: with an empty needle those shown by default (all with the switch
// on), else those whose lower-cased version holds the needle, whatever their flag.
inline bool listed(bool shown_by_default, std::string_view lowered_version, std::string_view needle, bool show_all) {
  if (needle.empty()) return show_all || shown_by_default;
  return lowered_version.find(needle) != std::string_view::npos;
}
// The positions of the listed choices, in order.
std::vector<std::size_t> listed_choices(const std::vector<Choice>& choices, std::string_view typed, bool show_all);

}  // namespace tervane_ui::features::new_game
