// The words of the options editor: names of option groups and options, and values in words
// ("On", "50%", "12 chunks", "Left Shift", "English (US)").
//
//   setting_label("renderDistance")                              // "Render distance"
//   value_label("gamma", GameSettingValue::decimal("0.5"))       // "50%"
//   number_label("maxFps", 260)                                  // "Unlimited"
//
// A name or choice the catalogue lacks falls back to the key or the number. Pure; UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tervane_core/game_settings/catalog.hpp"
#include "tervane_core/game_settings/value.hpp"

namespace tervane_ui::game_settings::labels {

using tervane_core::game_settings::GameSettingValue;
using tervane_core::game_settings::catalog::GameSettingGroup;

std::string group_label(GameSettingGroup group);
std::string group_detail(GameSettingGroup group);

// The catalogue id of an option's name: "preset-setting-" and the key lowered, with
// "key_key." shortened to "key-" and its full stops, or else the underscores, made hyphens.
std::string setting_message_id(std::string_view key);
// The option's name, or the key unchanged when the catalogue has no name for it.
std::string setting_label(std::string_view key);
// The value in words for the option's kind; the options.txt text where the kind does not fit.
std::string value_label(std::string_view key, const GameSettingValue& value);
std::string number_label(std::string_view key, std::int64_t number);
std::string choice_label(std::string_view key, std::int64_t number);

// `x` rounded to the nearest whole number, halves away from zero, held to the 64-bit range
// (infinities saturate, NaN gives 0).
std::int64_t round_saturating(double x) noexcept;

}  // namespace tervane_ui::game_settings::labels
