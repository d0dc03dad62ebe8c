// The library's presets tab: the stored game-options presets in a list, and beside it the
// chosen preset with the games bound to it and the options it shares. It keeps nothing
// between drawings and changes nothing itself: a list click goes to `choose`, every preset
// operation leaves through `send` as a `Preset` request (the page opens the dialogs).
//
//   body = presets_view::presets({.inputs = inputs, .query = query, .choice = 0, .send = send,
//                                 .choose = choose});
//
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/game_settings/records.hpp"
#include "tervane_ui/features/library/card.hpp"
#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/game_settings/table.hpp"

class QWidget;

namespace tervane_ui::features::library::presets_view {

using tervane_core::game_settings::GameSettingsView;
using tervane_core::game_settings::SettingsPreset;

struct Ctx {
  const LibraryInputs& inputs;
  std::string_view query;
  std::int64_t choice = 0;
  SendLive send;
  std::function<void(std::int64_t preset)> choose;
};

// The games bound to the preset, in input order.
std::vector<const GameSettingsView*> users(const SettingsPreset& preset, const std::vector<GameSettingsView>& views);
// The preset with the chosen id, else the first; none without presets.
std::optional<std::size_t> chosen(const std::vector<SettingsPreset>& presets, std::int64_t choice);
// The options a preset shares: those it holds less those it leaves out.
std::size_t shared_count(const SettingsPreset& preset);
// The shared options whose line matches the search, trimmed and lower-cased first.
std::vector<game_settings::table::OptionLine> shown_lines(const SettingsPreset& preset, std::string_view query);
// The request that opens a game's page at its game-options group.
live::LiveIntent open_game(const std::string& game);

// The whole tab body: the failure, the empty state, or the list beside the detail.
QWidget* presets(const Ctx& ctx);
// Asks before a preset is deleted; confirming sends the delete.
void confirm_delete(QWidget* window, const std::string& name, std::int64_t preset, const SendLive& send);

}  // namespace tervane_ui::features::library::presets_view
