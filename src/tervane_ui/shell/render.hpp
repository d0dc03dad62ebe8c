// What the shell lays over its pages: the veil, a two-step fade along the window's bottom
// edge, so content that scrolls under the edge fades into the page background.
//
//   auto* veil = new Veil(shell);               // the shell keeps it 150 px high at the bottom
#pragma once

#include <QWidget>

namespace tervane_ui::shell::render {

class Veil final : public QWidget {
 public:
  static constexpr int height_px = 150;
  static constexpr int inner_height_px = 75;

  explicit Veil(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tervane_ui::shell::render
