// The save rules of a game's settings tab: each turns what one editor holds into the game's
// whole new settings (the save-settings intent) or the sentence the editor shows. Every save
// checks all of the game's launch overrides, so a stored value that no longer passes blocks
// every save until that value itself is changed.
//
//   saves::window(settings, "1280", "720", 0)      // SaveSettings with 1280 × 720
//   saves::quick_play(settings, 2, "host:0")       // "The port must be a number from 1 to 65535"
//
// Pure functions but for the catalogue look-ups; UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/settings/tuning.hpp"
#include "tervane_ui/instance_detail/intent.hpp"

namespace tervane_ui::instance_detail::settings::saves {

using Settings = tervane_core::instances::InstanceSettings;
// The save-settings intent, or the editor's sentence.
using Saved = std::expected<InstanceIntent, std::string>;

// The rows an editor resets with Restore defaults.
enum class Row : std::uint8_t { Window, AfterLaunch, QuickPlay, JavaPath, JvmArguments, GameArguments, Environment, Commands };

// An optional whole number (empty: none); `field` names it in the sentence.
std::expected<std::optional<std::uint32_t>, std::string> number(std::string_view text, std::string_view field);
// A choice field's text: one leading "+" taken, anything unreadable counts as 0.
std::size_t choice(std::string_view text);

// Fullscreen position 1 on, 2 off, others follow the default.
Saved window(Settings settings, std::string_view width, std::string_view height, std::size_t fullscreen);
// 1 keep, 2 hide, others follow the launcher's preference.
Saved after_launch(Settings settings, std::size_t position);
// 0 none, 1 a world (save folder name), others a server address.
Saved quick_play(Settings settings, std::size_t type, std::string_view target);
// Empty: the game picks its Java automatically.
Saved java(Settings settings, std::string_view path);
// One per line; none follows the launcher default.
Saved jvm_arguments(Settings settings, std::string_view text);
// Source 1 own list (even empty), others follow the default.
Saved game_arguments(Settings settings, std::size_t source, std::string_view text);
// Source 1 own NAME=value lines, others follow the default.
Saved environment(Settings settings, std::size_t source, std::string_view text);
// Per text: empty follows the default, "-" runs none, else the command.
Saved commands(Settings settings, std::string_view before, std::string_view wrapper, std::string_view after);
// The settings with `row` following the launcher again, checked like a save.
Saved cleared(Settings settings, Row row);

// The sentence of a failed launch-overrides check.
std::string tuning_message(const tervane_core::settings::TuningError& error);

}  // namespace tervane_ui::instance_detail::settings::saves
