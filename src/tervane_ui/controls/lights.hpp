// The hardware look's lamps: `led` (6 px, lit in the accent or dark), `tone_led` (always lit in
// a colour of the caller's) and `radio` (a 14 px recessed well with an 8 px light), as painting
// functions for the controls that draw them inside their own box, and as small widgets for
// layouts. `LedOver` stacks a lamp 7 px above a key, as the lamp above a mixer's button.
//
//   paint_led(p, QRectF(x, y, 6, 6), on, body);
//   auto* lamp = new Lamp(parent);  lamp->set_on(true);
#pragma once

#include <QWidget>
#include <optional>

#include "tervane_ui/theme/spec.hpp"
#include "tervane_ui/theme/tokens.hpp"

class QPainter;

namespace tervane_ui::key {
class KeyButton;
}

namespace tervane_ui::controls {

using theme::spec::Body;
using theme::spec::Color;
using theme::tokens::Shadow;

// A lit light's glow: its colour at 75 % of its alpha, blur 6 px, spread 1 px, outside.
Shadow glow(Color color);
// The well's inset shadow: black at 30 %, 1 px down, blur 2 px.
Shadow well_shadow();
// The radio well's fill and rim for the tone: #050505 with a `hairline` rim when dark,
// `key_grey` without one when light.
struct Well {
  Color fill;
  std::optional<Color> rim;
};
Well radio_well(const Body& body);

void paint_led(QPainter& painter, const QRectF& box, bool on, const Body& body);
void paint_tone_led(QPainter& painter, const QRectF& box, Color color);
void paint_radio(QPainter& painter, const QRectF& box, bool on, const Body& body);

// Room a lit light's glow needs around its box.
inline constexpr int glow_margin = 4;

// A 6 px light as a widget (with room for its glow); a tone colour makes it a `tone_led`.
class Lamp : public QWidget {
 public:
  explicit Lamp(QWidget* parent = nullptr);
  void set_on(bool on);
  void set_tone(std::optional<Color> tone);
  bool is_on() const { return on_; }
  QSize sizeHint() const override { return {6 + 2 * glow_margin, 6 + 2 * glow_margin}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool on_ = false;
  std::optional<Color> tone_;
};

// A 14 px radio indicator.
class RadioMark : public QWidget {
 public:
  explicit RadioMark(QWidget* parent = nullptr);
  void set_on(bool on);
  bool is_on() const { return on_; }
  QSize sizeHint() const override { return {14 + 2 * glow_margin, 14 + 2 * glow_margin}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool on_ = false;
};

// A column: the light above the control, centred, 7 px apart (the light's glow room included).
class LedOver : public QWidget {
 public:
  LedOver(QWidget* light, key::KeyButton* control, QWidget* parent = nullptr);
};

}  // namespace tervane_ui::controls
