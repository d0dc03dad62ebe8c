// The generic settings dialog: an in-window dialog on the window's overlay root with a title,
// an optional introduction, one input per field and the keys "settings-cancel", "settings-save"
// and, when the `DialogSpec` has a restore-defaults request, "settings-reset". Save reads the inputs
// through the `DialogSpec`'s reader: an error stays in the dialog, which stays open; a request is sent
// and the dialog closes. Restore defaults sends its request and closes; cancel only closes.
//
//   SettingsDialog::open(dialog, [live](LiveIntent intent, QWidget* window) { live(std::move(intent), window); },
//                        window);
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_ui/settings_dialog/dialog_spec.hpp"

class QLabel;

namespace tervane_ui::settings_dialog {

// What the dialog panels of this folder share: a height that fits their wrapped texts at their
// width, and the panel's rounded surface with its hairline.
QSize panel_size_hint(const QWidget& panel);
void paint_panel(QWidget& panel);

class SettingsDialog final : public QWidget {
 public:
  // The dialog without its request type.
  struct Form {
    std::vector<FieldSpec> fields;
    std::string title;
    std::optional<std::string> intro;
    // Reads the texts: what sends their request, or the error text.
    std::function<std::expected<std::function<void()>, std::string>(const Texts&)> read;
    // Sends the restore-defaults request; none: no such key.
    std::function<void()> reset;
    // The confirm key's label instead of "common-save", and whether it is the danger face.
    std::optional<std::string> confirm;
    bool danger = false;
  };

  explicit SettingsDialog(Form form);

  // Opens the dialog in the window's overlay root; nothing opens in a window without one.
  template <class Intent>
  static SettingsDialog* open(DialogSpec<Intent> spec, std::function<void(Intent, QWidget*)> send, QWidget* window) {
    return open_form(form_of(std::move(spec), std::move(send), window), window);
  }
  // Opens a dialog already without its request type.
  static SettingsDialog* open_form(Form form, QWidget* window);
  template <class Intent>
  static Form form_of(DialogSpec<Intent> spec, std::function<void(Intent, QWidget*)> send, QWidget* window);

  // One text per field, in field order, as the reader receives them.
  Texts texts() const;
  void save();
  void reset();
  void cancel();

  QWidget* input(std::size_t field) const { return inputs_.at(field); }
  // Chooses an option of a choice field, as a click on its segment does.
  void choose_option(std::size_t field, std::size_t option) { choose(field, option); }
  QLabel* problem() const { return problem_; }
  const Form& form() const { return form_; }
  // As tall as its wrapped texts need at its width.
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* make_input(std::size_t index, const FieldSpec& field);
  // Draws a choice field with `option` chosen.
  void choose(std::size_t field, std::size_t option);
  void close_self();

  Form form_;
  std::vector<QWidget*> inputs_;
  std::vector<std::size_t> chosen_;  // a choice field's index, by field
  QLabel* problem_ = nullptr;
};

template <class Intent>
SettingsDialog::Form SettingsDialog::form_of(DialogSpec<Intent> spec, std::function<void(Intent, QWidget*)> send,
                                             QWidget* window) {
  Form form;
  form.fields = std::move(spec.fields);
  form.title = std::move(spec.title);
  form.intro = std::move(spec.intro);
  auto shared_send = std::make_shared<std::function<void(Intent, QWidget*)>>(std::move(send));
  QPointer<QWidget> where(window);
  form.read = [reader = std::move(spec.reader), shared_send,
               where](const Texts& texts) -> std::expected<std::function<void()>, std::string> {
    if (!reader) return std::function<void()>();
    auto read = reader(texts);
    if (!read) return std::unexpected(std::move(read.error()));
    return std::function<void()>([intent = std::move(*read), shared_send, where] {
      if (*shared_send) (*shared_send)(intent, where.data());
    });
  };
  if (spec.restore_defaults) {
    form.reset = [intent = std::move(*spec.restore_defaults), shared_send, where] {
      if (*shared_send) (*shared_send)(intent, where.data());
    };
  }
  return form;
}

}  // namespace tervane_ui::settings_dialog
