// In-window dialogs on the overlay root: the painted panel a dialog is built on (its title,
// an optional close key at the title's right, a column for the body and a row of keys at the
// bottom right), and the alert that asks before a step that cannot be undone.
//
//   auto* panel = new DialogPanel("account-form-dialog", text("account-add-offline"), 440);
//   panel->column()->addWidget(body);
//   panel->footer()->addWidget(new key::KeyButton(...));
//   open_alert(window, {.id = "account-remove-dialog", .title = title, .body = body,
//                       .confirm = text("common-remove"), .confirmed = [..] { ... }});
//
// UI thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "tervane_ui/key/key.hpp"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tervane_ui::kit {

class DialogPanel : public QWidget {
 public:
  DialogPanel(std::string_view id, std::string_view title, int width, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  // Between the title and the footer.
  QVBoxLayout* column() const { return column_; }
  // Keys at the right, 0.5 rem apart.
  QHBoxLayout* footer() const { return footer_; }
  // Puts the bare close key (an X) at the title's right; the caller says what it does.
  key::KeyButton* add_close(std::string id, std::function<void()> on_click);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* title_ = nullptr;
  QHBoxLayout* head_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QHBoxLayout* footer_ = nullptr;
};

// Closes `panel` when the window shows it, on top or beneath another dialog; others stay.
void close_dialog_of(QWidget* panel);

struct AlertSpec {
  std::string id;
  std::string title;
  std::string body;
  std::string confirm;
  key::KeyFace face = key::KeyFace::Danger;
  std::function<void()> confirmed;
  // Stands over the open dialog instead of replacing it.
  bool over_dialog = false;
  // Run after the cancel key closed the alert.
  std::function<void()> cancelled{};
};

// Opens the alert with "alert-cancel" and "alert-confirm"; confirming closes it, then runs
// `confirmed`. False when the window has no overlay root.
bool open_alert(QWidget* window, const AlertSpec& spec);

}  // namespace tervane_ui::kit
