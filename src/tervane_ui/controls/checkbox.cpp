/*
 * Draws the box and its label and turns a click into a call of the spec's handler. `apply` is the
 * single way in for new state: it stores the spec, then updates focus, cursor, size and picture
 * from it. The checked flag isn't changed here, so the picture stays as it was until the caller
 * applies a new spec.
 */
#include "tervane_ui/controls/checkbox.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::controls {
namespace {
constexpr float side = 18;
constexpr float label_gap = 10;
}  // namespace

Checkbox::Checkbox(CheckboxSpec spec, QWidget* parent) : Control(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  apply(std::move(spec));
}

void Checkbox::apply(CheckboxSpec spec) {
  spec_ = std::move(spec);
  setObjectName(QString::fromStdString(spec_.id));
  focusable(*this, !spec_.is_disabled, FocusOnPress::Yes);
  setAccessibleName(QString::fromStdString(spec_.label_text.value_or("")));
  if (spec_.is_disabled) {
    unsetCursor();
  } else {
    setCursor(Qt::PointingHandCursor);
  }
  updateGeometry();
  update();
}

// Measures with the font `paintEvent` draws with; the two must change together. A label 60.3 wide
// gives 18 + 10 + 60.3 = 88.3, rounded up to 89 so its end isn't cut.
QSize Checkbox::sizeHint() const {
  float width = side;
  if (spec_.label_text) {
    QFontMetricsF fm(kit::ui_font(kit::rem(0.875f)));
    width += label_gap + static_cast<float>(fm.horizontalAdvance(QString::fromStdString(*spec_.label_text)));
  }
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(side)).grownBy(margins);
}

// Runs a copy, because a handler typically calls `apply`, which replaces `spec_` and would destroy
// the function while it runs.
void Checkbox::activate() {
  if (spec_.click) {
    auto handler = spec_.click;
    handler();
  }
}

void Checkbox::paintEvent(QPaintEvent*) {
  kit::Body b = kit::body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (spec_.is_disabled) p.setOpacity(0.5);
  QRectF outer = box();
  if (focus_visible()) kit::paint_focus_ring(p, outer, 4, b);
  // Centred vertically: in a box 30 high the square starts 6 below the top.
  QRectF square(outer.left(), outer.center().y() - side / 2, side, side);
  const auto shadows = kit::split_shadows(theme::tokens::key_shadow(b));
  // Outer shadows go beneath the face and inner ones over it, hence the two passes.
  kit::paint_shadows(p, square, 3, shadows.outer);
  p.setPen(Qt::NoPen);
  p.setBrush(kit::qcolor(spec_.is_checked ? b.orange : b.key_white));
  p.drawPath(kit::rounded(square, 3));
  kit::paint_shadows(p, square, 3, shadows.inner);
  if (spec_.is_checked) {
    // A check mark drawn in a 13 px square at the box's centre.
    QRectF mark(square.center() - QPointF(6.5, 6.5), QSizeF(13, 13));
    QPainterPath tick;
    tick.moveTo(mark.left() + 2.5, mark.top() + 6.8);
    tick.lineTo(mark.left() + 5.3, mark.top() + 9.6);
    tick.lineTo(mark.left() + 10.5, mark.top() + 3.6);
    QPen pen(kit::qcolor(b.on_orange), 1.8);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
  if (spec_.label_text) {
    p.setPen(kit::qcolor(b.ink));
    p.setFont(kit::ui_font(kit::rem(0.875f)));
    p.drawText(QRectF(square.right() + label_gap, outer.top(), outer.width(), outer.height()),
               Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(*spec_.label_text));
  }
}

}  // namespace tervane_ui::controls
