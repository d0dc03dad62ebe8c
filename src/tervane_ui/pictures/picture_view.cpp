/*
 * Paints ask the cache again and the view keeps no picture of its own, so a settled load, a new
 * source or an eviction shows at the next paint. The cache's answer selects one of three results:
 * the picture, the fallback or the loading ground. Showing the view, or giving it a new parent
 * while visible, also registers its window for frame counting.
 */
#include "tervane_ui/pictures/picture_view.hpp"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/pictures/after_paint.hpp"

namespace tervane_ui::pictures {

PictureView::PictureView(PictureCache* cache, std::optional<Source> source, QWidget* parent)
    : QWidget(parent), cache_(cache), source_(std::move(source)) {}

void PictureView::set_source(const std::optional<Source>& source) {
  if (source == source_) return;
  source_ = source;
  update();
}

bool PictureView::event(QEvent* event) {
  // The window counts its frames from before this view's first paint.
  if (event->type() == QEvent::Show || (event->type() == QEvent::ParentChange && isVisible())) {
    watch_frames(window());
  }
  return QWidget::event(event);
}

void PictureView::paintEvent(QPaintEvent*) {
  ++paints_;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  if (radius_ > 0) p.setClipPath(kit::rounded(QRectF(rect()), radius_));
  PictureCache::Answer answer = PictureCache::Loading{};
  if (source_ && cache_) {
    // A destroyed cache leaves the QPointer null, so the view then takes the fallback branch
    // instead.
    answer = cache_->load(*source_, this);
  } else {
    answer = LoadError{LoadError::Kind::General, "no picture"};
  }
  if (auto* picture = std::get_if<std::shared_ptr<const Picture>>(&answer)) {
    shown_ = Shown::Picture;
    const QImage& image = (*picture)->frames.front().image;
    QSizeF fitted =
        QSizeF(image.size()).scaled(QSizeF(size()), cover_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // With cover the picture overhangs and an offset turns negative: 40 x 20 covering a 20 x 20
    // box starts at x = -10.
    QRectF box(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.drawImage(box, image);
    return;
  }
  const bool failed = std::holds_alternative<LoadError>(answer);
  shown_ = failed ? Shown::Fallback : Shown::Loading;
  const Painter& draw = failed ? fallback_ : loading_;
  if (draw) {
    draw(p, rect());
  } else {
    kit::Body body = kit::body();
    p.fillRect(rect(), kit::qcolor(failed ? body.display : body.panel));
  }
}

}  // namespace tervane_ui::pictures
