/*
 * Paints the veil as two overlapping gradients in the page colour, each transparent at its top,
 * and lets mouse events through to what lies below.
 */
#include "tervane_ui/shell/render.hpp"

#include <QLinearGradient>
#include <QPainter>

#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::shell::render {

Veil::Veil(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setObjectName(QStringLiteral("veil"));
}

void Veil::paintEvent(QPaintEvent*) {
  kit::Body body = kit::body();
  QPainter p(this);
  auto band = [&](int band_height, float bottom_alpha) {
    QRectF box(0, height() - band_height, width(), band_height);
    QLinearGradient fade(box.topLeft(), box.bottomLeft());
    fade.setColorAt(0, kit::qcolor(body.page, 0.0f));
    fade.setColorAt(1, kit::qcolor(body.page, bottom_alpha));
    p.fillRect(box, fade);
  };
  band(height_px, 0.5f);
  // Drawn over the first band, so the bottom edge reaches 1 - 0.5 * 0.12 = 0.94 opacity.
  band(inner_height_px, 0.88f);
}

}  // namespace tervane_ui::shell::render
