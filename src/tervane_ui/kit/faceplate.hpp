// The faceplate of a library game card: a 232 px panel with four screws in its corners, a
// shadow and a border that turns `ink` under the pointer; its head (title over the side label
// in capitals) and the display window that holds the card's picture. A click on the plate
// opens the card; a key on it takes its own click and the plate never sees it.
//
//   auto* card = new Faceplate("card", 3, colors, [open] { open(); });
//   card->content()->addWidget(faceplate_head(name, loader, colors));
//
// UI thread only.
#pragma once

#include <QVBoxLayout>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::kit {

class Faceplate : public QWidget {
 public:
  static constexpr int width_px = 232;

  Faceplate(std::string_view name, std::size_t number, const KitColors& colors, std::function<void()> on_open = {},
            QWidget* parent = nullptr);
  // The column the caller fills, below the screws.
  QVBoxLayout* content() const { return content_; }
  // Replaces what a click on the plate does (a card shown for another game).
  void set_on_open(std::function<void()> on_open) { on_open_ = std::move(on_open); }
  bool hovered() const { return hovered_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  KitColors colors_;
  std::function<void()> on_open_;
  QVBoxLayout* content_;
  bool hovered_ = false;
  bool pressed_ = false;
};

QWidget* faceplate_head(std::string_view title, std::string_view side_label, const KitColors& colors);
// 96 px high, full width, `display` ground, 3 px corners, clipping the canvas.
QWidget* display_window(QWidget* canvas, const KitColors& colors);

}  // namespace tervane_ui::kit
