/*
 * Draws the switch and sizes its row from one `FaderSpec`, which `apply` replaces as a whole;
 * painting, the size hint and the click all read that stored copy. A click arrives through
 * `Control`, which asks `inert()` first and then calls `activate`, and that runs nothing but the
 * caller's handler. The drawn state therefore changes only when the caller applies a new spec.
 */
#include "tervane_ui/controls/fader.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::controls {
namespace {
constexpr float body_width = 40;
constexpr float body_height = 18;
constexpr float part_gap = 8;
}  // namespace

Fader::Fader(FaderSpec spec, QWidget* parent) : Control(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  apply(std::move(spec));
}

void Fader::apply(FaderSpec spec) {
  spec_ = std::move(spec);
  setObjectName(QString::fromStdString(spec_.id));
  setAccessibleName(QString::fromStdString(spec_.label));
  focusable(*this, !spec_.is_disabled, FocusOnPress::Yes);
  if (spec_.is_disabled) {
    unsetCursor();
  } else {
    setCursor(Qt::PointingHandCursor);
  }
  // The label may have appeared, gone or changed its length, so the layout has to ask for the size
  // again.
  updateGeometry();
  update();
}

QSize Fader::sizeHint() const {
  // Body, gap and light: 40 + 8 + 6 = 54, or 60 × 27 without a label once the margins are added.
  float width = body_width + part_gap + 6;
  if (spec_.label_shown) {
    QFontMetricsF fm(kit::ui_font(kit::rem(0.875f)));
    width += part_gap + static_cast<float>(fm.horizontalAdvance(QString::fromStdString(spec_.label)));
  }
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(body_height)).grownBy(margins);
}

void Fader::activate() {
  if (spec_.handler) {
    // Run a copy: the handler may call `apply`, which replaces `spec_.handler` while it is still
    // running.
    auto handler = spec_.handler;
    handler();
  }
}

void Fader::paintEvent(QPaintEvent*) {
  kit::Body b = kit::body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (spec_.is_disabled) p.setOpacity(0.5);
  QRectF outer = box();
  if (focus_visible()) kit::paint_focus_ring(p, outer, 4, b);
  QPointF origin(outer.left(), outer.center().y() - body_height / 2);

  QRectF slot = slot_rect().translated(origin);
  bool dark = b.tone == theme::spec::Tone::Dark;
  p.setPen(dark ? QPen(kit::qcolor(b.hairline), 1) : QPen(Qt::NoPen));
  p.setBrush(dark ? QColor(Qt::black) : kit::qcolor(b.key_black));
  p.drawRoundedRect(dark ? slot.adjusted(0.5, 0.5, -0.5, -0.5) : slot, 2, 2);

  QRectF cap = cap_rect().translated(origin);
  const auto shadows = kit::split_shadows(theme::tokens::key_shadow(b));
  kit::paint_shadows(p, cap, 8, shadows.outer);
  p.setPen(Qt::NoPen);
  p.setBrush(kit::qcolor(b.key_white));
  p.drawEllipse(cap);
  // The inner shadows lie on the cap, so they must follow its fill or be covered by it.
  kit::paint_shadows(p, cap, 8, shadows.inner);

  paint_led(p, QRectF(origin.x() + body_width + part_gap, outer.center().y() - 3, 6, 6), spec_.on, b);

  if (spec_.label_shown) {
    p.setPen(kit::qcolor(b.ink));
    p.setFont(kit::ui_font(kit::rem(0.875f)));
    p.drawText(QRectF(origin.x() + body_width + part_gap + 6 + part_gap, outer.top(), outer.width(), outer.height()),
               Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(spec_.label));
  }
}

}  // namespace tervane_ui::controls
