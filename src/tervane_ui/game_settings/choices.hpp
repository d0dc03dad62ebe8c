// The words for the two options whose values are names rather than numbers: key bindings
// (every "key_key.*" option, whose value is a key token such as "key.keyboard.w") and the game
// language ("lang", whose value is a code such as "en_us"). The option dialog lists
// `key_tokens` and `language_codes`; the option labels show values through `key_label` and
// `language_label`.
//
//   key_label("key.keyboard.left.shift")   // "Left Shift"
//   key_label("key.mouse.4")               // "Mouse button 4"
//   language_label("zh_tw")                // "繁體中文（台灣）"
//
// Pure; texts come from the current catalogue. UI thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tervane_ui::game_settings::choices {

// The 114 bindable tokens in the order the option dialog lists them, "key.keyboard.unknown"
// last.
std::vector<std::string> key_tokens();
// The words for a token; a text that is no key token comes back unchanged.
std::string key_label(std::string_view token);
// The short legend of one key name ("up" gives "↑", "control" gives "Ctrl"); any other name
// in upper case.
std::string legend(std::string_view name);

// The 85 language codes, ordered by their bytes.
std::vector<std::string> language_codes();
// The language's own name for itself; an unknown code (codes are case-sensitive) unchanged.
std::string language_label(std::string_view code);

}  // namespace tervane_ui::game_settings::choices
