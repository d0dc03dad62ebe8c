/*
 * Shows a caller's widget in a frameless popup whose window is translucent, so the rounded panel
 * behind the content is painted here. The content goes in first; opening then sizes the frame to
 * it, places it under the trigger and shows it.
 */
#include "tervane_ui/kit/popover.hpp"

#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::kit {
namespace {

constexpr int kPopoverPadding = 8;
constexpr qreal kPopoverRadius = 8;

}  // namespace

Popover::Popover(std::string_view id, QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(qs(id));
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPopoverPadding, kPopoverPadding, kPopoverPadding, kPopoverPadding);
}

void Popover::set_content(QWidget* content) {
  delete content_;
  content_ = content;
  layout()->addWidget(content_);
}

void Popover::open_below(QWidget* trigger) {
  adjustSize();
  QPoint at = trigger->mapToGlobal(QPoint(0, trigger->height() + 4));
  if (const QScreen* screen = trigger->screen()) {
    const QRect room = screen->availableGeometry();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires: a popover wider than the screen sits at its left edge.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
  }
  move(at);
  show();
  raise();
}

void Popover::paintEvent(QPaintEvent* /*event*/) {
  const Body colours = body();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in, so the 1 px outline is centred on pixels and stays inside the widget.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(qcolor(colours.hairline), 1));
  painter.setBrush(qcolor(colours.page));
  painter.drawPath(rounded(box, kPopoverRadius));
}

}  // namespace tervane_ui::kit
