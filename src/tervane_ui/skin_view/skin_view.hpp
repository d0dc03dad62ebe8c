// The skin viewer as the user sees it: the focusable stage ("skin-view") with the frame, the
// loading line or the failure, the "Trying on" chip and the Elytra key; under it the stale
// notice, the note on a missing default skin and the hint. The stage's height follows the
// window's content height; everything else comes from the `SkinViewer`.
//
//   auto* view = new SkinView(viewer);   // redraws on `SkinViewer::changed`
//
// UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include "tervane_ui/skin_view/skin_viewer.hpp"

class QLabel;

namespace tervane_ui::key {
class KeyButton;
}

namespace tervane_ui::skin_view {

class SkinView final : public QWidget {
 public:
  explicit SkinView(SkinViewer& viewer, QWidget* parent = nullptr);

  // Shows the viewer's state now (also on every change).
  void refresh();
  QWidget* stage() const { return stage_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void follow_window();

  QPointer<SkinViewer> viewer_;
  QWidget* stage_ = nullptr;
  QWidget* stale_ = nullptr;
  QLabel* stale_text_ = nullptr;
  key::KeyButton* stale_technical_ = nullptr;
  QLabel* missing_ = nullptr;
  QPointer<QWidget> window_;
};

}  // namespace tervane_ui::skin_view
