// The records of the game-options feature: a stored preset, a game's binding to a preset with
// its undecided changes and its launch snapshot, the view the options editor shows, a game's
// options as read for the editor, and the user's answer to a pending change.
//
// Records are plain values; copies are deep and equality covers every field (the editor
// compares views to notice that the state changed since it showed them).
//
// Two JSON texts live in the launcher database: a preset's `settings` column
// (`PresetFields`: "values" and "excluded") and a binding's `state` column (`Binding`). Both
// are written compactly; readers take members in any order, skip unknown members and refuse
// a member given twice.
//
//   auto binding = read_binding(R"({"preset":7})");   // empty overrides, no snapshot
//   write_binding(*binding);  // {"preset":7,"overrides":{},"pending":{},"snapshot":null,...}
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/game_settings/error.hpp"
#include "tervane_core/game_settings/value.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::game_settings {

// Option keys, ordered by their bytes.
using KeySet = std::set<std::string>;

// One shared option the game changed during a session.
struct SettingChange {
  std::string setting{};
  // What the launcher last knew in the file (written or accepted).
  GameSettingValue before{};
  // What the game left in the file.
  GameSettingValue value{};
  // The preset's value when the change was recorded.
  GameSettingValue shared_before{};

  bool operator==(const SettingChange&) const = default;
};

// What the last launch applied, kept in the binding until the next apply.
struct Snapshot {
  std::string game_version{};
  std::uint32_t preset_revision = 0;
  // The preset's values when applied, excluded keys too.
  ValuesMap shared{};
  // What the launcher holds to be in the file for each applied key.
  ValuesMap effective{};
  // The file text before the apply; none when there was no file.
  std::optional<std::string> original{};
  std::string applied{};
  // A session runs or has not been confirmed closed.
  bool active = false;
  // The applied text reached the disk.
  bool published = false;

  bool operator==(const Snapshot&) const = default;
};

// A game's link to a preset; one per game.
struct Binding {
  std::int64_t preset = 0;
  // Values this game keeps instead of the preset's.
  ValuesMap overrides{};
  // Changes of shared options that await the user's decision, by key.
  std::map<std::string, SettingChange> pending{};
  std::optional<Snapshot> snapshot{};
  // Keys the last apply did not write, in the order met.
  std::vector<std::string> skipped{};
  // The last failure of an apply or a capture.
  std::optional<std::string> issue{};

  bool operator==(const Binding&) const = default;
};

// A named set of option values shared by the games bound to it.
struct SettingsPreset {
  // 0 for a preset not stored yet.
  std::int64_t id = 0;
  std::string name{};
  // Raised by one by every stored update; an update from an older revision is refused.
  std::uint32_t revision = 0;
  // Fixed when the preset is created.
  ValuesMap values{};
  // Keys of `values` the preset holds but does not share.
  KeySet excluded{};

  // A key of `values` that `excluded` does not hold.
  bool shares(std::string_view key) const;

  bool operator==(const SettingsPreset&) const = default;
};

// The `settings` column of a stored preset.
struct PresetFields {
  ValuesMap values{};
  KeySet excluded{};

  bool operator==(const PresetFields&) const = default;
};

// What the options editor shows for one game. A game without a binding has only `instance`.
struct GameSettingsView {
  std::string instance{};
  std::optional<SettingsPreset> preset{};
  // The binding's overrides without the keys the preset excludes.
  ValuesMap overrides{};
  // In key order.
  std::vector<SettingChange> pending{};
  std::vector<std::string> skipped{};
  std::optional<std::string> issue{};
  // The last session awaits confirmation that the game has closed.
  bool recovery = false;
  // The game has an operation in progress or runs; a busy view never shows `recovery`.
  bool busy = false;

  bool operator==(const GameSettingsView&) const = default;
};

// How a game's `options.txt` could be read for the editor.
struct OptionsFile {
  enum class Kind : std::uint8_t { Ready, Missing, Unsupported, Unreadable };
  Kind kind = Kind::Unsupported;
  // The display text of the failed read or parse, for `Unreadable`.
  std::string error{};

  static OptionsFile ready() { return {Kind::Ready, {}}; }
  static OptionsFile missing() { return {Kind::Missing, {}}; }
  static OptionsFile unsupported() { return {Kind::Unsupported, {}}; }
  static OptionsFile unreadable(std::string error) { return {Kind::Unreadable, std::move(error)}; }

  bool operator==(const OptionsFile&) const = default;
};

// A game's options as read for the editor.
struct InstanceOptions {
  GameSettingsView view{};
  // The game version text of the game.
  std::string version{};
  // Empty unless `file` is `Ready`.
  ValuesMap values{};
  OptionsFile file{};

  bool operator==(const InstanceOptions&) const = default;
};

// The user's answer for selected pending or overridden options.
enum class SettingResolution : std::uint8_t {
  // Keep the game's value for this game only.
  Local,
  // Write the game's value into the preset; refused where the preset changed meanwhile.
  Share,
  // Go back to the preset's value.
  Restore,
  // Write the game's value into the preset even where the preset changed meanwhile.
  Replace,
};

// The JSON texts of the two database columns. A text that is not the form fails with
// `Invalid` carrying the JSON reader's message; writing fails only for text that is not UTF-8.
[[nodiscard]] GameSettingsResult<std::string> write_binding(const Binding& binding);
[[nodiscard]] GameSettingsResult<Binding> read_binding(std::string_view text);
[[nodiscard]] GameSettingsResult<std::string> write_preset_fields(const PresetFields& fields);
[[nodiscard]] GameSettingsResult<PresetFields> read_preset_fields(std::string_view text);

tervane_json::Record<SettingChange> json_record(tervane_json::Tag<SettingChange>);
tervane_json::Record<Snapshot> json_record(tervane_json::Tag<Snapshot>);
tervane_json::Record<Binding> json_record(tervane_json::Tag<Binding>);

}  // namespace tervane_core::game_settings
