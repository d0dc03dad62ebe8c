// The game picker: when another launcher's folder holds several games, the player checks the
// ones to import. `GamePicker` is its state (rows with a checked flag, only the first checked at
// the start); `GamePickerDialog` shows it in the window's overlay root and hands the chosen
// games to its callback. It knows nothing of the library.
//
//   open_game_picker(window, found, [](std::vector<FoundGame> chosen, QWidget* window) { ... });
//
// UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tervane_core/instances/import_game/instance_folder.hpp"
#include "tervane_ui/kit/dialog.hpp"

class QLabel;

namespace tervane_ui::controls {
class Checkbox;
}

namespace tervane_ui::features::library {

using tervane_core::instances::import_game::FoundGame;

namespace game_picker {
// "{name} · {game version} {loader} · {origin}" in the current language.
std::string describe(const FoundGame& game);
}  // namespace game_picker

class GamePicker {
 public:
  struct Row {
    FoundGame game;
    bool checked = false;
  };

  explicit GamePicker(std::vector<FoundGame> games);

  const std::vector<Row>& rows() const { return rows_; }
  // Flips one row; a position outside the rows is ignored.
  void flip(std::size_t row);
  // The checked games in row order.
  std::vector<FoundGame> chosen() const;

 private:
  std::vector<Row> rows_;
};

using ImportChosen = std::function<void(std::vector<FoundGame> chosen, QWidget* window)>;

class GamePickerDialog final : public kit::DialogPanel {
 public:
  GamePickerDialog(GamePicker picker, ImportChosen import);

  const GamePicker& picker() const { return picker_; }
  void flip(std::size_t row);
  // Hands the chosen games to the callback and closes; nothing while none is checked.
  void submit();
  const std::vector<controls::Checkbox*>& boxes() const { return boxes_; }
  // The shown text of each row, beside its box (it wraps; a click on it flips the row too).
  const std::vector<QLabel*>& labels() const { return labels_; }
  key::KeyButton* import_key() const { return import_key_; }

 private:
  void render();

  GamePicker picker_;
  ImportChosen import_;
  std::vector<controls::Checkbox*> boxes_;
  std::vector<QLabel*> labels_;
  key::KeyButton* import_key_ = nullptr;
};

// Opens the picker in the window's overlay root; nothing opens in a window without one.
void open_game_picker(QWidget* window, std::vector<FoundGame> games, ImportChosen import);

}  // namespace tervane_ui::features::library
