// The new-game dialog: shows a `NewGameForm` in the window's overlay root, title, body and the
// cancel and confirm keys, and sends every edit back to the form. It shows the form again on
// each `changed` and closes when the form asks to. While the form is busy it refuses Esc and
// its keys are disabled.
//
//   auto* form = new NewGameForm(host);
//   if (open_form_dialog(form, window)) form->open(window);   // the dialog owns the form
//
// UI thread only.
#pragma once

#include <QWidget>

#include "tervane_ui/features/new_game/form.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tervane_ui::key {
class KeyButton;
}
namespace tervane_ui::controls {
class Checkbox;
class Segments;
}  // namespace tervane_ui::controls

namespace tervane_ui::features::new_game {

class VersionPicker;

class NewGameDialog final : public QWidget {
 public:
  // Takes `form` as its child.
  explicit NewGameDialog(NewGameForm* form);

  NewGameForm& form() const { return *form_; }
  // Shows the form as it is now.
  void refresh();

  // The parts, for tests and the review tool.
  QLineEdit* name_input() const { return name_; }
  VersionPicker* game_picker() const { return game_picker_; }
  VersionPicker* loader_picker() const { return loader_picker_; }
  key::KeyButton* confirm_key() const { return confirm_; }
  key::KeyButton* cancel_key() const { return cancel_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void close_dialog();

  NewGameForm* form_;
  QLabel* title_ = nullptr;
  QWidget* name_part_ = nullptr;
  QLineEdit* name_ = nullptr;
  controls::Segments* loaders_ = nullptr;
  VersionPicker* game_picker_ = nullptr;
  QWidget* loader_part_ = nullptr;
  QLabel* unsupported_ = nullptr;
  controls::Segments* picks_ = nullptr;
  VersionPicker* loader_picker_ = nullptr;
  QLabel* resolved_ = nullptr;
  QWidget* install_part_ = nullptr;
  controls::Checkbox* install_ = nullptr;
  key::KeyButton* install_info_ = nullptr;
  QWidget* change_part_ = nullptr;
  key::KeyButton* snapshot_ = nullptr;
  QWidget* error_part_ = nullptr;
  QLabel* error_text_ = nullptr;
  key::KeyButton* technical_ = nullptr;
  key::KeyButton* cancel_ = nullptr;
  key::KeyButton* confirm_ = nullptr;
};

// Shows a dialog for `form` in `window`'s overlay root; false (and `form` deleted) when the
// window has none.
bool open_form_dialog(NewGameForm* form, QWidget* window);

}  // namespace tervane_ui::features::new_game
