// The view-models of the options editor over the core's game-options records: the lines of a
// game and of a preset, a bound game's status words, the home page's attention rows, the
// record that opens the option dialog, and `PresetIntent`, the request the preset views send.
//
//   auto lines = instance_lines(options);        // in line order, each with its source
//   auto [status, attention] = game_status(view); // "2 undecided", true
//
// Pure; texts come from the current catalogue. UI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/game_settings/records.hpp"
#include "tervane_ui/game_settings/preset_intent.hpp"
#include "tervane_ui/game_settings/table.hpp"
#include "tervane_ui/home/presentation.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::game_settings::presentation {

using tervane_core::game_settings::GameSettingsView;
using tervane_core::game_settings::GameSettingValue;
using tervane_core::game_settings::InstanceOptions;
using tervane_core::game_settings::SettingsPreset;
using table::OptionLine;

// What the option dialog opens with.
struct OptionSpec {
  std::string key;
  // Only when the preset shares the option: "options-note-shared" with the preset's name.
  std::optional<std::string> note{};
  GameSettingValue value;
  std::optional<GameSettingValue> preset_value{};
  bool following = false;

  bool operator==(const OptionSpec&) const = default;
};

// The requests of the preset views, in index order.
namespace preset_intent = game_settings::preset_intent;
using preset_intent::PresetIntent;

// The `Set` a preset table's switch sends: `before` the shown flag, `value` the new one.
PresetIntent switch_intent(std::int64_t preset, const std::string& key, bool on);

struct GameStatus {
  std::string text;
  bool attention = false;
  bool operator==(const GameStatus&) const = default;
};

// The status of a bound game in the preset views; the first that applies of running, recovery,
// sync failure, undecided changes, kept values, following.
GameStatus game_status(const GameSettingsView& view);
// The preset's value of the key when the preset shares it.
const GameSettingValue* shared_value(const GameSettingsView& view, std::string_view key);
// One line per option in the game's options.txt, in line order: undecided over kept over
// following; an option the preset does not share is the game's own.
std::vector<OptionLine> instance_lines(const InstanceOptions& options);
// One line per shared option of the preset, in line order.
std::vector<OptionLine> preset_lines(const SettingsPreset& preset);
// None when the game's options lack the key.
std::optional<OptionSpec> option_spec(const InstanceOptions& options, std::string_view key);
// The home page's rows for games whose options need the user, in the order of `views`.
std::vector<home::presentation::AttentionRow> attention_rows(const std::vector<GameSettingsView>& views,
                                                             const std::vector<live::LibraryCard>& cards);

}  // namespace tervane_ui::game_settings::presentation
