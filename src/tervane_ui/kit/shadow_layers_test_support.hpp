// The look as Qt paints it, which `shadow_picture` works out pixel by pixel: every layer of a
// shadow filled as an antialiased path, outer ones clipped to outside the box, inset ones to
// inside it. The tests compare with it and the benchmark times it.
//
//   QImage reference = kit::shadow_reference::painted_layers({242, 65}, 1.0, box, 4, shadows);
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::kit::shadow_reference {

inline QImage painted_layers(QSize pixels, qreal dpr, const QRectF& box, qreal radius,
                             const std::vector<theme::tokens::Shadow>& shadows) {
  QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(dpr);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  const QPainterPath inside = rounded(box, radius);
  for (const theme::tokens::Shadow& shadow : shadows) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    const int layers = shadow.blur > 0 ? std::max(2, static_cast<int>(std::ceil(shadow.blur))) : 1;
    QColor color = theme::to_qcolor(shadow.color);
    color.setAlphaF(color.alphaF() / layers);
    painter.setBrush(color);
    const QRectF far = box.adjusted(-200, -200, 200, 200);
    QPainterPath everywhere;
    everywhere.addRect(far);
    painter.setClipPath(shadow.inset ? inside : everywhere.subtracted(inside));
    for (int i = 0; i < layers; ++i) {
      const qreal t = layers == 1 ? 0.5 : static_cast<qreal>(i) / (layers - 1);
      const qreal grow = shadow.spread + shadow.blur * (t - 0.5);
      const QRectF moved = box.translated(shadow.x, shadow.y);
      if (!shadow.inset) {
        const QRectF layer = moved.adjusted(-grow, -grow, grow, grow);
        if (!layer.isEmpty()) painter.drawPath(rounded(layer, std::max<qreal>(0, radius + grow)));
      } else {
        const QRectF hole = moved.adjusted(grow, grow, -grow, -grow);
        QPainterPath frame;
        frame.addRect(far);
        if (!hole.isEmpty()) frame = frame.subtracted(rounded(hole, std::max<qreal>(0, radius - grow)));
        painter.drawPath(frame);
      }
    }
    painter.restore();
  }
  return picture;
}

}  // namespace tervane_ui::kit::shadow_reference
