/*
 * Draws one line of text that shortens itself to the width it gets. The text and colour are kept
 * here and the font in the widget itself; painting and the tooltip both go through shown(), so a
 * tooltip is set only when the text is cut.
 */
#include "tervane_ui/schematic_studio/plain_line.hpp"

#include <QPainter>

#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::schematic_studio {

QString escaped_tip(const QString& text) {
  return text.isEmpty() ? QString() : QStringLiteral("<span>%1</span>").arg(text.toHtmlEscaped());
}

PlainLine::PlainLine(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PlainLine::set(std::string_view text, const QFont& font, theme::spec::Color color) {
  QString next = qs(text);
  if (next == text_ && font == this->font() && color == color_) return;
  text_ = std::move(next);
  color_ = color;
  // The font goes in before the size hint and the tooltip are redone, as both measure with it.
  setFont(font);
  updateGeometry();
  update_tip();
  update();
}

QString PlainLine::shown() const { return fontMetrics().elidedText(text_, Qt::ElideRight, width()); }

QSize PlainLine::sizeHint() const {
  return {fontMetrics().horizontalAdvance(text_) + 1, fontMetrics().height()};
}

// Zero width lets a layout squeeze the line below its text, which shown() then elides.
QSize PlainLine::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void PlainLine::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setPen(kit::qcolor(color_));
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown());
}

void PlainLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new width can cut or restore the text without any call to set().
  update_tip();
}

void PlainLine::update_tip() { setToolTip(shown() == text_ ? QString() : escaped_tip(text_)); }

}  // namespace tervane_ui::schematic_studio
