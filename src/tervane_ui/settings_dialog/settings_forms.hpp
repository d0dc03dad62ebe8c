// The readers of the settings page's small forms: each takes the dialog's texts (and, for the
// launch defaults, the copy the Edit key captured) and gives the request to send or the
// sentence, in the current language, that says what is wrong.
//
//   settings_forms::memory("1024", "")          // SetMemory{1024, none}
//   settings_forms::concurrency("33")           // "Enter a whole number from 1 to 32"
//
// Numbers are whole decimal numbers, white space around them ignored; an empty text is "not
// set". Pure functions but for the catalogue look-ups.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/settings/tuning.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/settings_dialog/dialog_spec.hpp"

namespace tervane_ui::settings_dialog::settings_forms {

using tervane_core::settings::LaunchTuning;
using Answer = Read<live::LiveIntent>;

// Each a whole number of MB from 1 to the store's limit, the minimum not above the maximum.
Answer memory(std::string_view minimum, std::string_view maximum);
// Width and height both or neither; `fullscreen` 0 windowed, 1 fullscreen, anything else not set.
Answer window(LaunchTuning defaults, std::string_view width, std::string_view height, std::size_t fullscreen);
// One argument per line.
Answer jvm_arguments(LaunchTuning defaults, std::string_view text);
Answer game_arguments(LaunchTuning defaults, std::string_view text);
// NAME=value lines; "settings-env-line" names the first bad one.
Answer environment(LaunchTuning defaults, std::string_view text);
// Empty texts: no such command.
Answer commands(LaunchTuning defaults, std::string_view before, std::string_view wrapper, std::string_view after);
// Normalises and checks the whole launch defaults; the check's own sentence when it fails.
Answer tuning(const LaunchTuning& changed);
// "official prefix => mirror prefix" lines, both sides required.
Answer mirrors(std::string_view text);
// Empty: automatic; else 1 to 32.
Answer concurrency(std::string_view text);
// The text's lines, each trimmed, the empty ones dropped.
std::vector<std::string> lines(std::string_view text);

// A choice field's text as an index: one leading "+" is accepted; anything else that is not a
// decimal number (empty, a lone sign, other characters, too large) gives `otherwise`.
std::size_t choice_index(std::string_view text, std::size_t otherwise);

}  // namespace tervane_ui::settings_dialog::settings_forms
