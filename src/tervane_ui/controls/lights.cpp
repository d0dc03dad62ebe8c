/*
 * Paints round indicator lights and radio wells, and wraps them in small widgets. `paint_led` and
 * `paint_tone_led` only choose a colour and whether it glows, then leave the drawing to
 * `paint_light`; `paint_radio` draws the well and sets a `paint_led` light in its middle. `Lamp`
 * and `RadioMark` store their state, ask for a repaint when it is set and fetch the body anew at
 * each paint.
 */
#include "tervane_ui/controls/lights.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::controls {
namespace {

// The halo goes first so that the disc covers its middle. Save and restore give the caller back
// its own pen, brush and render hints.
void paint_light(QPainter& painter, const QRectF& box, Color color, bool lit) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (lit) {
    Shadow halo = glow(color);
    kit::paint_shadows(painter, box, box.width() / 2, std::span<const Shadow>(&halo, 1));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(kit::qcolor(color));
  painter.drawEllipse(box);
  painter.restore();
}

}  // namespace

Shadow glow(Color color) { return {color.with_alpha(color.a * 0.75f), 0, 0, 6, 1, false}; }

Shadow well_shadow() { return {Color{0, 0, 0, 0.3f}, 0, 1, 2, 0, true}; }

Well radio_well(const Body& body) {
  if (body.tone == theme::spec::Tone::Dark) return {Color::rgb(5, 5, 5), body.hairline};
  return {body.key_grey, std::nullopt};
}

void paint_led(QPainter& painter, const QRectF& box, bool on, const Body& body) {
  paint_light(painter, box, on ? body.orange : body.led_off, on);
}

void paint_tone_led(QPainter& painter, const QRectF& box, Color color) { paint_light(painter, box, color, true); }

void paint_radio(QPainter& painter, const QRectF& box, bool on, const Body& body) {
  Well well = radio_well(body);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(well.rim ? QPen(kit::qcolor(*well.rim), 1) : QPen(Qt::NoPen));
  painter.setBrush(kit::qcolor(well.fill));
  painter.drawEllipse(well.rim ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box);
  Shadow inset = well_shadow();
  // The inset shadow must follow the fill, which would otherwise hide it.
  kit::paint_shadows(painter, box, box.width() / 2, std::span<const Shadow>(&inset, 1));
  painter.restore();
  // In a 14 px box the centre is at 7, so the light runs from 3 to 11 and leaves 3 px of well on
  // each side.
  QRectF light(box.center() - QPointF(4, 4), QSizeF(8, 8));
  paint_led(painter, light, on, body);
}

Lamp::Lamp(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

void Lamp::set_on(bool on) {
  on_ = on;
  update();
}

void Lamp::set_tone(std::optional<Color> tone) {
  tone_ = tone;
  update();
}

void Lamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRectF box(glow_margin, glow_margin, 6, 6);
  // A tone wins over `on_`: the lamp is lit even when off, and clearing the tone brings the stored
  // on/off state back.
  if (tone_) {
    paint_tone_led(p, box, *tone_);
  } else {
    paint_led(p, box, on_, kit::body());
  }
}

RadioMark::RadioMark(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

void RadioMark::set_on(bool on) {
  on_ = on;
  update();
}

void RadioMark::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint_radio(p, QRectF(glow_margin, glow_margin, 14, 14), on_, kit::body());
}

LedOver::LedOver(QWidget* light, key::KeyButton* control, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // 7 px between the light and the cap: the glow room and the key's top margin count toward it.
  column->setSpacing(std::max(0, 7 - glow_margin - key::KeyButton::margins.top()));
  // Adding them to the layout makes both widgets children of this one, so they are deleted with
  // it.
  column->addWidget(light, 0, Qt::AlignHCenter);
  column->addWidget(control, 0, Qt::AlignHCenter);
}

}  // namespace tervane_ui::controls
