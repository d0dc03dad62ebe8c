// The option dialog: edits one option of a game or of a preset with the editor its kind asks
// for: an On/Off switch, a row of choices, a slider with a number box (fractions in whole
// 1/scale units, so volumes run from 0 to 100), or a searchable list of key bindings or
// languages. It runs in the options editor's form frame and never calls the core: a commit
// hands the new value to the opener's callback, which ends the submission with `finished`.
//
//   auto on_commit = std::make_shared<const OptionDialog::OnCommit>(
//       [](const OptionChange& change, const QPointer<OptionDialog>& dialog, QWidget* window) { ... });
//   OptionDialog::open(presentation::option_spec(options, "renderDistance").value(), on_commit, window);
//
// The editor's state is the plain `Control`; `make_control`, `draft` and `ready` are what
// the dialog runs on it. UI thread.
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

#include "tervane_core/game_settings/catalog.hpp"
#include "tervane_core/game_settings/value.hpp"
#include "tervane_ui/game_settings/form.hpp"
#include "tervane_ui/game_settings/presentation.hpp"

class QLabel;
class QLineEdit;
class QSlider;

namespace tervane_ui::controls {
class Segments;
}
namespace tervane_ui::navigation {
class ChoicePopover;
}

namespace tervane_ui::game_settings::option_dialog {

using presentation::OptionSpec;
using tervane_core::game_settings::GameSettingValue;
using tervane_core::game_settings::catalog::GameSettingKind;

// What the dialog hands its opener.
namespace option_change {
// Store this value.
struct Set {
  GameSettingValue value;
  bool operator==(const Set&) const = default;
};
// Drop the game's own value and take the preset's again.
struct Follow {
  bool operator==(const Follow&) const = default;
};
}  // namespace option_change
using OptionChange = std::variant<option_change::Set, option_change::Follow>;

// The editor's state, one case per kind of editor.
namespace control {
struct Switch {
  bool on = false;
  bool operator==(const Switch&) const = default;
};
// `index` may lie outside the choices: a stored value the game wrote.
struct Choice {
  std::uint8_t count = 0;
  std::int64_t index = 0;
  bool operator==(const Choice&) const = default;
};
// A fraction is edited from 0 to its scale.
struct Range {
  std::int64_t value = 0;
  std::int64_t min = 0;
  std::int64_t max = 0;
  bool operator==(const Range&) const = default;
};
// Row i shows `labels[i]` and stands for `values[i]`.
struct Select {
  std::vector<std::string> labels;
  std::vector<std::string> values;
  std::optional<std::size_t> selected;
  bool operator==(const Select&) const = default;
};
}  // namespace control
using Control = std::variant<control::Switch, control::Choice, control::Range, control::Select>;

// The editor of an option of `kind` opened at `value`; a value of another case, or one out of
// bounds, opens at the nearest the editor can show.
Control make_control(const GameSettingKind& kind, const GameSettingValue& value);
// The number box's text as a whole number: trimmed of White_Space, one optional sign, digits
// only, within 64 bits.
std::optional<std::int64_t> read_number(std::string_view text);
// The value the editor holds, in the form it is stored; none while the number box is invalid
// or without a chosen row.
std::optional<GameSettingValue> draft(const Control& control, const GameSettingKind& kind, bool invalid);
// There is a draft and it differs from the stored value (another case counts as different).
bool ready(const std::optional<GameSettingValue>& draft, const GameSettingValue& stored);

class OptionDialog final : public QWidget, public form::Form {
 public:
  using OnCommit =
      std::function<void(const OptionChange& change, const QPointer<OptionDialog>& dialog, QWidget* window)>;

  // Opens the dialog in the window's overlay root; none for a key the catalogue does not know.
  static OptionDialog* open(OptionSpec spec, std::shared_ptr<const OnCommit> on_commit, QWidget* window);

  std::optional<GameSettingValue> draft() const;
  // The opener ends a submission: a failure keeps the dialog with its editor as it was.
  void finished(const form::Outcome& outcome, QWidget* window);

  const Control& control() const { return editor_; }
  bool invalid() const { return invalid_; }
  const OptionSpec& spec() const { return spec_; }
  // The searchable list of a key or language editor; null for the other editors.
  navigation::ChoicePopover* choices() const { return choices_; }

  std::optional<key::KeySpec> aside() override;
  bool ready() const override;
  void commit(QWidget* window) override;
  form::Sending& sending() override { return sending_; }
  std::string commit_label() const override;

 private:
  OptionDialog(OptionSpec spec, GameSettingKind kind, Control editor, std::shared_ptr<const OnCommit> on_commit);

  QWidget* build_editor();
  QWidget* build_range(const control::Range& range);
  QWidget* build_select();
  // Brings the editor's widgets up to the state, then the frame.
  void redraw();
  void pick_segment(std::size_t index);
  void slider_moved(int value);
  void box_edited(const QString& text);
  void follow(QWidget* window);

  OptionSpec spec_;
  GameSettingKind kind_;
  Control editor_;
  std::shared_ptr<const OnCommit> on_commit_;
  form::Sending sending_;
  bool invalid_ = false;

  controls::Segments* segments_ = nullptr;
  QSlider* slider_ = nullptr;
  QLineEdit* box_ = nullptr;
  QLabel* words_ = nullptr;
  QLabel* error_ = nullptr;
  key::KeyButton* select_ = nullptr;
  navigation::ChoicePopover* choices_ = nullptr;
};

}  // namespace tervane_ui::game_settings::option_dialog
