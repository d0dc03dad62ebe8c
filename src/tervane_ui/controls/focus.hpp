// Keyboard focus for the painted controls. In Qt a control is one widget that lives across
// state changes, so focus stays on it when the caller re-applies its state; what this adds is
// the hardware look's rules: the focus ring shows only when focus came from the keyboard (Tab,
// Shift-Tab, a shortcut), never after a click; Enter and Space without modifiers, pressed and
// released on the focused control, click it; a press and release of the left button over the
// box clicks it.
//
//   class Fader : public Control { bool inert() const override; void activate() override; };
//   focusable(*this, /*tab_stop=*/!disabled, FocusOnPress::Yes);
//
// Controls paint their box inside `box()`; the margins leave room for the shadows and the ring.
#pragma once

#include <QMargins>
#include <QRectF>
#include <QWidget>

namespace tervane_ui::controls {

enum class FocusOnPress : bool { No, Yes };

// Sets whether Tab stops on the control and whether a press moves focus to it (keys keep it
// where it was, so a text field keeps its focus when a key beside it is clicked).
void focusable(QWidget& control, bool tab_stop, FocusOnPress on_press);

class Control : public QWidget {
 public:
  explicit Control(QWidget* parent = nullptr);

  // Room around the box for the key shadow below it and the 2 px ring around it.
  static constexpr QMargins margins{3, 3, 3, 6};

  bool focus_visible() const { return preview_.focus_visible || (focus_visible_ && hasFocus()); }
  bool hovered() const { return preview_.hovered || hovered_; }
  // The left button is held down on the control.
  bool pressed() const { return preview_.pressed || pressed_; }

  // Pointer and focus states drawn without the pointer or focus being there: for galleries and
  // screenshots of every state at once. Input is unaffected.
  struct Preview {
    bool hovered = false;
    bool pressed = false;
    bool focus_visible = false;
  };
  void set_preview(Preview preview) {
    preview_ = preview;
    update();
  }
  // The box in widget coordinates.
  QRectF box() const;

  // Clicks the control as a release of the left button over it does.
  void click();

 protected:
  // A control that does not react: no hover, no travel, no click.
  virtual bool inert() const = 0;
  virtual void activate() = 0;

  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  Preview preview_;
  bool focus_visible_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
  int held_key_ = 0;
};

}  // namespace tervane_ui::controls
