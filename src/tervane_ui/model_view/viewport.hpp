// The widget a viewer is shown in: it paints the viewer's last picture over the element, hands the
// theme's colours and a picture request of its own size to the viewer on every paint, and hands
// keys, pointer, wheel, focus and window changes to the viewer. Until the first picture (and
// after a failure) it shows the load state's sentence. The full display with its controls
// (`ViewerDisplay`, render.hpp) builds on it.
//
//   viewer::Viewer viewer(options);
//   ViewerWidget widget(viewer);   // calls the viewer's source on its first paint
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "tervane_ui/model_view/interaction.hpp"
#include "tervane_ui/model_view/viewer.hpp"

namespace tervane_ui::model_view {

// The framework's key as the viewer names it: "escape", "enter", "space", the arrows, else the
// key's text ("w", "[", "+"); empty for keys the viewer has no name for.
std::string key_name(int key, const QString& text);
interaction::Modifiers modifiers_of(Qt::KeyboardModifiers modifiers);

class ViewerWidget final : public QWidget, public viewer::Window {
  Q_OBJECT

 public:
  explicit ViewerWidget(viewer::Viewer& viewer, QWidget* parent = nullptr);
  ~ViewerWidget() override;
  ViewerWidget(const ViewerWidget&) = delete;
  ViewerWidget& operator=(const ViewerWidget&) = delete;

  // viewer::Window
  std::shared_ptr<tervane_pointer::Backend> pointer_backend() override;
  float scale() const override;
  bool active() const override;
  bool shift_held() const override;
  std::optional<std::pair<float, float>> pointer() const override;

  // The picture as last painted; for tests and the review tool.
  const QImage& picture() const { return picture_; }

  // Off when a display shows the failure with its details key over the picture.
  bool paints_failure = true;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void press(QMouseEvent* event, int clicks);

  QPointer<viewer::Viewer> viewer_;
  QImage picture_;
  std::uint64_t picture_id_ = 0;
  QPointer<QWidget> watched_window_;
};

}  // namespace tervane_ui::model_view
