// A picture element: asks its cache for the source on every paint and shows the picture fitted
// into its box (centred, aspect kept), a quiet loading ground while it loads, and its fallback
// when the load failed or there is no source.
//
//   auto* icon = new PictureView(&caches().standard(), Source::web(url));
//   icon->set_fallback([](QPainter& p, const QRect& box) { ... });
//
// UI thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "tervane_ui/pictures/picture_cache.hpp"

namespace tervane_ui::pictures {

class PictureView : public QWidget {
 public:
  enum class Shown : std::uint8_t { Loading, Picture, Fallback };
  using Painter = std::function<void(QPainter&, const QRect&)>;

  PictureView(PictureCache* cache, std::optional<Source> source, QWidget* parent = nullptr);
  void set_source(const std::optional<Source>& source);
  void set_fallback(Painter fallback) { fallback_ = std::move(fallback); }
  void set_loading(Painter loading) { loading_ = std::move(loading); }
  // Corner radius the picture is clipped to.
  void set_radius(qreal radius) { radius_ = radius; }
  // Covers the box (aspect kept, cropped) instead of fitting into it.
  void set_cover(bool cover) { cover_ = cover; }

  // What the latest paint showed, and how many paints there were.
  Shown shown() const { return shown_; }
  int paints() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QPointer<PictureCache> cache_;
  std::optional<Source> source_;
  Painter fallback_;
  Painter loading_;
  qreal radius_ = 0;
  bool cover_ = false;
  Shown shown_ = Shown::Loading;
  int paints_ = 0;
};

}  // namespace tervane_ui::pictures
