/*
 * Turns mouse and key events into a call of `activate()` and tracks the hover, press and focus
 * flags that painting reads. Both inputs work in two steps: a press arms `pressed_` or
 * `held_key_`, and the matching release disarms it and goes through `click`, which asks `inert()`.
 * Events that do not fit go on to `QWidget`.
 */
#include "tervane_ui/controls/focus.hpp"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tervane_ui::controls {

void focusable(QWidget& control, bool tab_stop, FocusOnPress on_press) {
  bool press = on_press == FocusOnPress::Yes;
  Qt::FocusPolicy policy = tab_stop ? (press ? Qt::StrongFocus : Qt::TabFocus) : (press ? Qt::ClickFocus : Qt::NoFocus);
  control.setFocusPolicy(policy);
}

Control::Control(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
}

QRectF Control::box() const { return QRectF(rect().marginsRemoved(margins)); }

void Control::click() {
  if (!inert()) activate();
}

void Control::focusInEvent(QFocusEvent* event) {
  Qt::FocusReason reason = event->reason();
  // Focus given by code or by the window becoming active again has another reason, so it shows no
  // ring.
  focus_visible_ =
      reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
  update();
  QWidget::focusInEvent(event);
}

void Control::focusOutEvent(QFocusEvent* event) {
  focus_visible_ = false;
  // Forget a half-finished key press, so a release that arrives after focus has come back does not
  // click.
  held_key_ = 0;
  update();
  QWidget::focusOutEvent(event);
}

void Control::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void Control::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void Control::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || inert()) {
    QWidget::mousePressEvent(event);
    return;
  }
  pressed_ = true;
  // A press that focuses the control hides the ring: only the keyboard shows it.
  focus_visible_ = false;
  update();
  event->accept();
}

void Control::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  pressed_ = false;
  update();
  event->accept();
  if (rect().contains(event->position().toPoint())) click();
}

void Control::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  bool activation = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
  // The Enter key of the number pad carries `KeypadModifier`; without the mask it would count as
  // modified.
  Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (!activation || mods != Qt::NoModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  // Repeats do not arm, so a key already held down when focus arrives cannot click.
  if (!event->isAutoRepeat()) held_key_ = key;
  event->accept();
}

void Control::keyReleaseEvent(QKeyEvent* event) {
  int key = event->key();
  if (held_key_ == 0 || key != held_key_ || event->isAutoRepeat()) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  // Disarm before the modifier test: if Shift went down in between, the press is used up without a
  // click.
  held_key_ = 0;
  event->accept();
  Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::NoModifier) click();
}

}  // namespace tervane_ui::controls
