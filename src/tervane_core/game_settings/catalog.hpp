// The game options catalogue: the fixed list of `options.txt` options the launcher
// understands, with each option's kind of value, its limits, the first release that has it
// and the editor section it belongs to; and the two conversions between an option's text in
// `options.txt` and its typed `GameSettingValue`, for a given game version.
//
// Pure: no file, database or clock access, no state. Nothing fails other than by answering
// none (or false).
//
//   catalog::decode("fov", "0.5", "1.20.4");                          // Integer 90
//   catalog::encode("fov", GameSettingValue::integer(31), "1.20.4");  // "-0.975"
//   catalog::release("1.21");                                         // {1, 21, 0}
//
// Only releases 1.16.0 to 1.21.11 and 26.1.0 to 26.3.0 are served (26.1 and 26.2 with any
// patch, 26.3 with patch 0); snapshots and pre-releases are not release numbers.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/game_settings/value.hpp"

namespace tervane_core::game_settings::catalog {

struct Release {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;

  auto operator<=>(const Release&) const = default;
};

struct GameSettingKind {
  enum class Tag : std::uint8_t { Boolean, Decimal, Integer, Choice, KeyBinding, Text };
  Tag tag = Tag::Boolean;
  // Decimal: the percentage the editor shows for the value 1.
  std::uint16_t scale = 0;
  // Integer: the inclusive range.
  std::int64_t min = 0;
  std::int64_t max = 0;
  // Choice: the number of choices, 0..count-1.
  std::uint8_t count = 0;

  bool operator==(const GameSettingKind&) const = default;
};

struct GameSettingSpec {
  GameSettingKind kind{};
  Release since{};

  bool operator==(const GameSettingSpec&) const = default;
};

// The editor section of an option; declaration order is the section order.
enum class GameSettingGroup : std::uint8_t { Controls, Sound, Video, Chat, Accessibility, General };

// The UI message id of a section ("preset-group-controls", ...).
std::string_view message_id(GameSettingGroup group) noexcept;

// The catalogue entry of a key (exact, case-sensitive), or none.
std::optional<GameSettingSpec> find_setting(std::string_view key) noexcept;
// The kind of a catalogue key whatever the game version, or none.
std::optional<GameSettingKind> game_setting_kind(std::string_view key) noexcept;
// The section of any key, listed or not.
GameSettingGroup game_setting_group(std::string_view key) noexcept;

// "major.minor" or "major.minor.patch" in decimal; none for anything else.
std::optional<Release> release(std::string_view version) noexcept;
// Whether the catalogue serves this release.
bool supported(const Release& release) noexcept;

// The typed value of `raw` (the text after the first colon of a line, untrimmed) for `key` in
// game version `version`; none when the key, the version or the text is not acceptable.
std::optional<GameSettingValue> decode(std::string_view key, std::string_view raw, std::string_view version);
// The text to write after the colon, or none when the value cannot be written for that key
// and version. Succeeds only for a value in the exact form `decode` gives.
std::optional<std::string> encode(std::string_view key, const GameSettingValue& value, std::string_view version);
// Whether the value can be written for the newest supported release ("26.3").
bool valid(std::string_view key, const GameSettingValue& value);

}  // namespace tervane_core::game_settings::catalog
