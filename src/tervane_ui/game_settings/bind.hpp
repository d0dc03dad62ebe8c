// The "Choose preset" dialog a game's page opens from its options: "No preset" and every
// stored preset as radio rows, the reason the binding cannot change right now, and a preview
// of what the game's next launch changes before the user commits. It runs in the options
// editor's form frame and never calls the core: a commit hands the choice to the opener, which
// binds the game (or removes its binding) and ends the submission with `finished`.
//
//   ChoosePreset::open(read.presets, read.options, on_choose, window);
//   ...                                                          // the opener, back on the UI thread
//   dialog->finished(form::Outcome::success(bind::chosen_notice(presets, chosen)), window);
//
// The checks and the preview are plain functions of the dialog's state (`blocker`,
// `differs`, `preview`). UI thread.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/game_settings/records.hpp"
#include "tervane_ui/game_settings/form.hpp"
#include "tervane_ui/game_settings/table.hpp"

class QScrollArea;
class QVBoxLayout;

namespace tervane_ui::game_settings::bind {

using tervane_core::game_settings::GameSettingsView;
using tervane_core::game_settings::InstanceOptions;
using tervane_core::game_settings::SettingsPreset;

// The message id that says why the binding cannot change now: running, then an unconfirmed
// session, then undecided changes; none when it can.
std::optional<std::string_view> blocker(const GameSettingsView& view);
// Whether `chosen` (none: "No preset") is another binding than the game's.
bool differs(std::optional<std::int64_t> chosen, const GameSettingsView& view);
// The options the preset shares, as its lines in line order.
std::vector<table::OptionLine> changes(const SettingsPreset& preset);
// How many options the preset shares.
std::size_t shared_count(const SettingsPreset& preset);

// One option the next launch changes, in words.
struct ChangeLine {
  std::string label;
  std::string before;
  std::string after;
  bool operator==(const ChangeLine&) const = default;
};

namespace preview {
// "No preset" for a bound game, or a preset no longer listed.
struct StopSyncing {
  bool operator==(const StopSyncing&) const = default;
};
// The game has no options file it can read yet.
struct FirstLaunch {
  bool operator==(const FirstLaunch&) const = default;
};
struct Changes {
  std::vector<ChangeLine> lines;
  // Shared options the game's file does not hold.
  std::size_t missing = 0;
  bool operator==(const Changes&) const = default;
};
}  // namespace preview
using Preview = std::variant<preview::StopSyncing, preview::FirstLaunch, preview::Changes>;

// What choosing `chosen` would change; none while it is the game's binding.
std::optional<Preview> preview_of(const std::vector<SettingsPreset>& presets, const InstanceOptions& options,
                                  std::optional<std::int64_t> chosen);
// The opener's notice after a successful choice: "options-bound" with the preset's name, or
// "options-unbound".
std::string chosen_notice(const std::vector<SettingsPreset>& presets, std::optional<std::int64_t> chosen);

class ChoosePreset final : public QWidget, public form::Form {
 public:
  using OnChoose =
      std::function<void(std::optional<std::int64_t> chosen, const QPointer<ChoosePreset>& dialog, QWidget* window)>;

  static ChoosePreset* open(std::vector<SettingsPreset> presets, InstanceOptions options,
                            std::shared_ptr<const OnChoose> on_choose, QWidget* window);

  void finished(const form::Outcome& outcome, QWidget* window);
  std::optional<std::int64_t> chosen() const { return chosen_; }
  // A row's click: chooses it unless busy or blocked.
  void choose(std::optional<std::int64_t> preset);

  bool ready() const override;
  void commit(QWidget* window) override;
  form::Sending& sending() override { return sending_; }
  std::string commit_label() const override;

 private:
  ChoosePreset(std::vector<SettingsPreset> presets, InstanceOptions options, std::shared_ptr<const OnChoose> on_choose);
  void redraw();
  QWidget* body();

  std::optional<std::int64_t> chosen_;
  std::vector<SettingsPreset> presets_;
  InstanceOptions options_;
  form::Sending sending_;
  int scroll_ = 0;
  std::shared_ptr<const OnChoose> on_choose_;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  QScrollArea* change_list_ = nullptr;
};

}  // namespace tervane_ui::game_settings::bind
