// The window's overlay root: one widget over the whole window that hosts the notification
// stack (top right) and one modal dialog at a time (centred on a dimmed scrim). It lets the
// pointer through wherever it shows nothing. A window without it takes no toasts.
//
//   auto* root = new OverlayRoot(window);            // once, when the window is built
//   OverlayRoot::of(window)->open_dialog(panel);     // the root owns the panel
//
// Notifications without an action hide themselves after `auto_hide` unless sticky; the
// timers are injectable (runtime/timers.hpp).
#pragma once

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <vector>

#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::key {
class KeyButton;
}

namespace tervane_ui::kit {

// One shown toast: message, tone light, at most one action and a close key.
class Notification : public QWidget {
  Q_OBJECT

 public:
  Notification(toast::Toast toast, QWidget* parent);
  const toast::Toast& toast() const { return toast_; }
  // "toast-link", "toast-technical", or none.
  key::KeyButton* action() const { return action_; }
  // Stays until closed: sticky, or carrying an action.
  bool stays() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int text_height(int width) const;

  toast::Toast toast_;
  key::KeyButton* action_ = nullptr;
  key::KeyButton* close_ = nullptr;
};

class OverlayRoot : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds auto_hide{5000};

  explicit OverlayRoot(QWidget* window, runtime::Timers* timers = nullptr);

  // The root of the window, when it has one.
  static OverlayRoot* of(const QWidget* window);
  enum class Placement { Replacing, Over };
  // Opens `panel` on the window's root, replacing the open dialog or over it; a window without
  // a root deletes the panel. Answers the root, or nothing.
  static OverlayRoot* open_on(const QWidget* window, QWidget* panel, Placement placement = Placement::Replacing);

  void show_toast(toast::Toast toast);
  // Shown notifications, oldest first.
  std::vector<Notification*> notifications() const;
  void close_notification(Notification* notification);

  // Shows `panel` as the modal dialog, replacing any open one; the root takes it.
  void open_dialog(QWidget* panel);
  // Shows `panel` over the open dialog, which stays beneath, dimmed and out of reach, until
  // `panel` closes.
  void stack_dialog(QWidget* panel);
  // Closes the top dialog; the one beneath it, if any, comes back.
  void close_dialog();
  // Closes `panel` wherever it stands: a dialog closes itself, never whichever is on top.
  void close_dialog(QWidget* panel);
  QWidget* dialog() const { return dialog_; }
  // Dialogs beneath the top one, lowest first.
  std::vector<QWidget*> covered_dialogs() const;
  // The open dialog changed its size: it is sized and centred again.
  void refit() { relayout(); }
  // A layer over the whole window, beneath dialogs and toasts, that takes every click (the
  // picture viewer); the root takes it and forgets it when it is deleted. Null removes it.
  void set_cover(QWidget* cover);
  QWidget* cover() const { return cover_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void relayout();

  runtime::Timers* timers_;
  std::vector<QPointer<Notification>> shown_;
  QPointer<QWidget> dialog_;
  std::vector<QPointer<QWidget>> covered_;
  QPointer<QWidget> cover_;
  // Dims the covered dialogs and takes their clicks.
  QWidget* veil_ = nullptr;
};

}  // namespace tervane_ui::kit
