// The one frame every dialog of the options editor runs in. A dialog is a widget that draws
// its own body and implements `Form`; the frame puts it into the window's overlay root under a
// title, at a fixed width, over a footer with an optional extra key, Cancel and the commit
// key. A commit only hands the dialog's result to the opener's callback: the opener works in
// the background and ends the submission on the UI thread with `finished`, which shows the
// outcome as a toast, closes the dialog on success and keeps it open with its input on failure.
//
//   auto* dialog = new MyDialog(callback);               // a QWidget that is a Form
//   form::open(dialog, title, window, 480);
//   ...                                                  // later, from the opener
//   if (weak) form::finished(*weak, Outcome::failure(error.message()), window);
//
// `busy` in `Sending` is the one guard against a second commit: set before `commit`, cleared
// only by `finish`. UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/key/key.hpp"
#include "tervane_ui/toast/toast.hpp"

class QHBoxLayout;
class QLabel;

namespace tervane_ui::game_settings::form {

// How the opener's work ended: success with a notice (possibly empty), or failure with the
// sentence to show.
struct Outcome {
  bool ok = true;
  std::string text;

  static Outcome success(std::string notice = {}) { return {true, std::move(notice)}; }
  static Outcome failure(std::string sentence) { return {false, std::move(sentence)}; }
  bool operator==(const Outcome&) const = default;
};

// A form dialog's submission state.
struct Sending {
  // Waiting to be shown in the dialog's window, oldest first.
  std::vector<toast::Toast> toasts;
  // From the start of a commit until `finish`.
  bool busy = false;

  // Ends the submission. A failure queues one error toast (shown by the next redraw) and
  // leaves the dialog open; a success queues its notice, shows every queued toast and closes
  // the window's dialog. In a window without the overlay root nothing is shown or closed.
  void finish(const Outcome& outcome, QWidget* window);
};

class Form {
 public:
  Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  virtual ~Form() = default;

  // An extra key at the start of the footer; none by default.
  virtual std::optional<key::KeySpec> aside() { return std::nullopt; }
  // Whether the current input can be committed now.
  virtual bool ready() const = 0;
  // Hands the result to the opener's callback; starts no work of its own.
  virtual void commit(QWidget* window) = 0;
  virtual Sending& sending() = 0;
  // Read on every redraw, so a dialog may change it with its state.
  virtual std::string commit_label() const = 0;
};

// The dialog panel: title, the form's view, the footer. Built by `open`.
class Frame final : public QWidget {
 public:
  Frame(QWidget* view, Form& form, std::string_view title, int width);

  // Shows the form's queued toasts and brings the keys up to the form's state.
  void refresh();
  // The form's view, null once it has gone.
  QWidget* view() const { return view_; }
  // Tall enough for wrapped text at the fixed width.
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void refit();

  QPointer<QWidget> view_;
  Form* form_;
  QHBoxLayout* footer_ = nullptr;
  key::KeyButton* aside_ = nullptr;
  key::KeyButton* cancel_ = nullptr;
  key::KeyButton* commit_ = nullptr;
};

namespace detail {
void open(QWidget* view, Form& form, std::string_view title, QWidget* window, int width);
void submit(QWidget* view, Form& form, QWidget* window);
void redraw(QWidget* view);
}  // namespace detail

// Opens the dialog in the window's overlay root; the root owns it from then on. In a window
// without the root the dialog is deleted.
template <class Dialog>
  requires std::derived_from<Dialog, QWidget> && std::derived_from<Dialog, Form>
void open(Dialog* dialog, std::string_view title, QWidget* window, int width) {
  detail::open(dialog, *dialog, title, window, width);
}

// Runs the commit once: nothing when not ready or already busy.
template <class Dialog>
  requires std::derived_from<Dialog, QWidget> && std::derived_from<Dialog, Form>
void submit(Dialog& dialog, QWidget* window) {
  detail::submit(&dialog, dialog, window);
}

// Brings the dialog's frame up to its state and shows its queued toasts.
inline void redraw(QWidget& dialog) { detail::redraw(&dialog); }

// How an opener ends every submission: `Sending::finish`, then a redraw.
template <class Dialog>
  requires std::derived_from<Dialog, QWidget> && std::derived_from<Dialog, Form>
void finished(Dialog& dialog, const Outcome& outcome, QWidget* window) {
  QPointer<QWidget> alive(&dialog);
  dialog.sending().finish(outcome, window);
  if (alive) detail::redraw(&dialog);
}

}  // namespace tervane_ui::game_settings::form
