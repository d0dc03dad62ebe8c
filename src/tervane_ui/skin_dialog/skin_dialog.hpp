// The offline skin form as the user sees it ("skin-dialog"): the four kinds as lit options,
// the chosen kind's inputs (the model and two picture paths with Browse keys; the LittleSkin
// hint and its site key; the skin site's address), the failure of the last save and Save. It
// shows a `SkinForm` and forwards every change to it.
//
//   auto* dialog = new SkinDialog(send, key, entry.skin, little_skin_home, platform::panels());
//   dialog->saved(failure);   // the page's answer
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "tervane_ui/skin_dialog/skin_form.hpp"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tervane_ui::key {
class KeyButton;
}
namespace tervane_ui::controls {
class Segments;
}
namespace tervane_ui::platform {
class FilePanels;
}

namespace tervane_ui::skin_dialog {

class SkinDialog final : public QWidget {
 public:
  SkinDialog(SkinForm::Submit submit, const std::string& key, const std::optional<SkinChoice>& current,
             std::string little_skin_home, platform::FilePanels& panels, QWidget* parent = nullptr);

  const SkinForm& form() const { return form_; }
  void submit();
  // The page's answer to a save: idle again, with the failure when it failed.
  void saved(std::optional<live::AccountFailure> failure);
  void choose_kind(SkinKind kind);
  void choose_model(SkinModel model);

  QLineEdit* skin_input() const { return skin_input_; }
  QLineEdit* cape_input() const { return cape_input_; }
  QLineEdit* address_input() const { return address_input_; }
  key::KeyButton* save_key() const { return save_; }

 private:
  void refresh();

  SkinForm form_;
  std::string little_skin_home_;
  platform::FilePanels& panels_;
  QWidget* options_ = nullptr;
  QVBoxLayout* option_column_ = nullptr;
  QWidget* default_body_ = nullptr;
  QWidget* local_body_ = nullptr;
  QWidget* little_skin_body_ = nullptr;
  QWidget* site_body_ = nullptr;
  controls::Segments* model_ = nullptr;
  QLineEdit* skin_input_ = nullptr;
  QLineEdit* cape_input_ = nullptr;
  QLineEdit* address_input_ = nullptr;
  key::KeyButton* skin_browse_ = nullptr;
  key::KeyButton* cape_browse_ = nullptr;
  QLabel* agent_note_ = nullptr;
  QWidget* failure_row_ = nullptr;
  QLabel* failure_text_ = nullptr;
  key::KeyButton* technical_ = nullptr;
  key::KeyButton* save_ = nullptr;
};

}  // namespace tervane_ui::skin_dialog
