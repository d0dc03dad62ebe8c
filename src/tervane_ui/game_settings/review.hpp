// The review of changes: the panel of a game's Options group in which the user settles, option
// by option, the changes the game made to options its preset shares. It lists every undecided
// change with its old and new value, lets the user tick some or all, and offers three answers
// for the ticked ones (keep here, update the preset, go back to the preset's value); after the
// core reported that the preset changed some of them too, it marks those and offers to replace
// the preset's values after a confirmation.
//
// `review` draws from the caller's state and keeps none; `Selection` is that state as the game
// page keeps it (the ticked keys and the reported conflicts):
//
//   QWidget* panel = review::review(view, selection.selected(), selection.conflicts(), busy,
//                                   kit::body(), actions);      // null without pending changes
//
// UI thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/game_settings/records.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/theme/spec.hpp"

class QWidget;

namespace tervane_ui::game_settings::review {

using tervane_core::game_settings::GameSettingsView;
using tervane_core::game_settings::KeySet;
using tervane_core::game_settings::SettingResolution;

struct ReviewActions {
  // Tick or untick one key.
  std::shared_ptr<const std::function<void(const std::string& key)>> toggle;
  // Tick every pending key (true) or none (false).
  std::shared_ptr<const std::function<void(bool all)>> select_all;
  // Answer for the ticked keys.
  std::shared_ptr<const std::function<void(SettingResolution answer)>> resolve;
};

// The review, or null when the view has no pending change.
QWidget* review(const GameSettingsView& view, const KeySet& selected, const std::vector<std::string>& conflicts,
                bool busy, const theme::spec::Body& look, const ReviewActions& actions);
// The three answer keys: keep here, update the preset, use the preset's value.
std::vector<key::KeySpec> resolutions(const ReviewActions& actions, bool busy);

// The game page's state behind the review. The selection outlives a conflict so that the
// confirmed Replace still has the keys to send; only a written answer clears it.
class Selection {
 public:
  const KeySet& selected() const { return selected_; }
  const std::vector<std::string>& conflicts() const { return conflicts_; }

  // Ticks or unticks the key; any change of the selection drops the conflicts.
  void toggle(const std::string& key);
  // Ticks every pending key of the view, or none; drops the conflicts.
  void select_all(bool all, const GameSettingsView& view);
  // The ticked keys in key order, none when nothing is ticked. Sending leaves them ticked.
  std::optional<std::vector<std::string>> request() const;
  // The answer was written: the decided changes are gone, so is the selection.
  void answered();
  // The preset changed these options too: they are marked, and the selection stays.
  void conflicted(std::vector<std::string> keys);

 private:
  KeySet selected_;
  std::vector<std::string> conflicts_;
};

}  // namespace tervane_ui::game_settings::review
