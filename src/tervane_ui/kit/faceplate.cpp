/*
 * Paints a fixed-width clickable panel and builds the two blocks a caller can put in its column.
 * Pointer events change two flags: the hover flag picks the border colour at the next paint, and
 * the press flag, set on press and spent on release, decides whether the open callback runs. The
 * title block and the display window come from free functions that return widgets without a
 * parent, so the caller has to place them, for example in the column from `content()`.
 */
#include "tervane_ui/kit/faceplate.hpp"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <array>

#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::kit {
namespace {

// Draws the ground behind the canvas and cuts the canvas to the same rounded shape. A null canvas
// leaves an empty ground of the same height.
class DisplayBox : public QWidget {
 public:
  DisplayBox(QWidget* canvas, const KitColors& colors) : colors_(colors) {
    setFixedHeight(96);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (canvas) layout->addWidget(canvas);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(rounded(QRectF(rect()), 3), qcolor(colors_.display));
  }
  // Painting a rounded path shapes only this widget's own ground; the mask is what cuts the child
  // canvas at the corners. It depends on the size, so each resize rebuilds it.
  void resizeEvent(QResizeEvent*) override { setMask(QRegion(rounded(QRectF(rect()), 3).toFillPolygon().toPolygon())); }

 private:
  KitColors colors_;
};

}  // namespace

Faceplate::Faceplate(std::string_view name, std::size_t number, const KitColors& colors, std::function<void()> on_open,
                     QWidget* parent)
    : QWidget(parent), colors_(colors), on_open_(std::move(on_open)), content_(new QVBoxLayout(this)) {
  setObjectName(QString::fromStdString(std::string(name) + "-" + std::to_string(number)));
  setFixedWidth(width_px);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  content_->setContentsMargins(16, 16, 16, 16);
  content_->setSpacing(12);
}

void Faceplate::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inward on each side lines the 1 px pen up with whole pixels and keeps the border
  // inside the widget.
  QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  float alpha = colors_.tone == theme::spec::Tone::Dark ? 0.5f : 0.1f;
  std::array<Shadow, 1> shadow{
      Shadow{.color = {0, 0, 0, alpha}, .x = 0, .y = 4, .blur = 12, .spread = 0, .inset = false}};
  paint_shadows(p, box, 6, shadow);
  p.setPen(QPen(qcolor(hovered_ ? colors_.ink : colors_.hairline), 1));
  p.setBrush(qcolor(colors_.panel));
  p.drawPath(rounded(box, 6));
  p.setPen(QPen(qcolor(colors_.hairline), 1));
  p.setBrush(qcolor(colors_.page));
  const qreal w = width();
  const qreal h = height();
  // The far screws start 14 px from the edge, their 7 px size plus the 7 px gap of the near ones:
  // at width 232 the right pair spans x 218 to 225.
  for (QPointF at : {QPointF(7, 7), QPointF(w - 14, 7), QPointF(7, h - 14), QPointF(w - 14, h - 14)}) {
    p.drawEllipse(QRectF(at, QSizeF(7, 7)).adjusted(0.5, 0.5, -0.5, -0.5));
  }
}

void Faceplate::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void Faceplate::mouseReleaseEvent(QMouseEvent* event) {
  // Keys on the plate accept their own press, so only a press on the plate itself opens it.
  bool open = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (open && on_open_) on_open_();
}

void Faceplate::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void Faceplate::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

QWidget* faceplate_head(std::string_view title, std::string_view side_label, const KitColors& colors) {
  auto* head = new QWidget;
  auto* layout = new QVBoxLayout(head);
  layout->setContentsMargins(0, 4, 0, 0);
  layout->setSpacing(2);
  QLabel* name = text_label(title, ui_font(rem(1.25f), 300), colors.ink);
  name->setObjectName(QStringLiteral("faceplate-title"));
  name->setMinimumHeight(26);
  // One line ending in an ellipsis within the plate's inner width.
  name->setText(QFontMetrics(name->font()).elidedText(name->text(), Qt::ElideRight, Faceplate::width_px - 32));
  // Taken from `title`, because the label's own text may already be cut to 232 - 32 = 200 px.
  name->setToolTip(plain_tooltip(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()))));
  layout->addWidget(name);
  QLabel* side = text_label(
      QString::fromUtf8(side_label.data(), static_cast<qsizetype>(side_label.size())).toUpper().toStdString(),
      mono_font(rem(0.75f)), colors.orange_text);
  side->setObjectName(QStringLiteral("faceplate-side"));
  layout->addWidget(side);
  return head;
}

QWidget* display_window(QWidget* canvas, const KitColors& colors) { return new DisplayBox(canvas, colors); }

}  // namespace tervane_ui::kit
