// The options table: option lines (`OptionLine`) in their fixed order, grouped into numbered
// sections by option group, one row per line with the option's name, its value in words and
// one control: a switch for an on/off option the caller may flip in place, or an Edit key
// that asks the caller to open the option dialog. The table holds no state; the caller builds
// it again on every change and hears of clicks through the two callbacks.
//
//   auto lines = presentation::instance_lines(options);
//   QWidget* shown = table::table("options", lines, busy, kit::body(), on_edit, on_switch);
//
// UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/game_settings/catalog.hpp"
#include "tervane_core/game_settings/value.hpp"
#include "tervane_ui/theme/spec.hpp"

class QWidget;

namespace tervane_ui::game_settings::table {

using tervane_core::game_settings::GameSettingValue;

// Where a line's value comes from.
enum class LineSource : std::uint8_t {
  // The game's own value of an option its preset does not share; every line of a preset.
  Own,
  // The game takes the preset's value.
  Following,
  // The preset shares the option but this game keeps its own value.
  Override,
  // The game changed a shared option and the user has not decided yet.
  Undecided,
};

struct OptionLine {
  std::string key;
  GameSettingValue value;
  LineSource source = LineSource::Own;

  bool operator==(const OptionLine&) const = default;
};

// The 77 keys of the fixed line order, by rank; the catalogues name exactly these.
std::span<const std::string_view> line_order();

// Puts the lines in line order: the keys of the fixed order first, by rank, then every other
// key by its bytes; stable.
void sort_lines(std::vector<OptionLine>& lines);

// Whether the line matches an already lower-cased search text: by the option's name, else its
// value in words, else its key, each in full Unicode lower case. An empty text matches all.
bool matches(const OptionLine& line, std::string_view search);

using EditCallback = std::shared_ptr<const std::function<void(const std::string& key)>>;
using SwitchCallback = std::shared_ptr<const std::function<void(const std::string& key, bool on)>>;

// The whole table: one numbered section per group with rows, or "options-no-match".
QWidget* table(std::string_view prefix, const std::vector<OptionLine>& lines, bool disabled,
               const theme::spec::Body& look, EditCallback edit, SwitchCallback flip);
// The rows of one group, in line order.
std::vector<QWidget*> sections(std::string_view prefix, const std::vector<OptionLine>& lines,
                               tervane_core::game_settings::catalog::GameSettingGroup group, bool disabled,
                               const theme::spec::Body& look, const EditCallback& edit, const SwitchCallback& flip);
// One row: the prefix, a hyphen and the key name it; its control is "<row>-switch" or
// "<row>-edit".
QWidget* row(std::string_view prefix, const OptionLine& line, bool disabled, const theme::spec::Body& look,
             EditCallback edit, SwitchCallback flip);

}  // namespace tervane_ui::game_settings::table
