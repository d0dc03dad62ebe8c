// The viewer as the user sees it. `ViewerDisplay` shows a viewer with everything around its
// picture, in one of two hostings chosen by the viewer's `is_inline()`:
// - embedded (the studio's viewport): the picture alone, with two floating tool plates in it: the
//   mode keys, the angle menu and the retry key at the left, the slice controls at the right;
// - dialog (the model dialog): a column of the mode keys with retry and reset, the picture, the
//   notices of what cannot be drawn, a hint line and the capture notice.
//
//   viewer::Viewer viewer(viewer::Viewer::Options{.source = fetch, .on_change = changed, .inline_ = true});
//   auto* display = new ViewerDisplay(viewer, studio_pane);   // the viewer outlives it
//
// The display keeps no state of its own: it follows the viewer's `redraw`. The picture's theme
// colours reach the worker from the viewport's paint (`style_of`). UI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/model_view/viewer.hpp"
#include "tervane_ui/theme/spec.hpp"

class QLabel;

namespace tervane_ui::key {
class KeyButton;
}
namespace tervane_ui::controls {
class Segments;
}

namespace tervane_ui::model_view {

class ViewerWidget;
namespace slice {
class SliceControls;
}

namespace render {

// The sRGB transfer undone: c / 12.92 up to 0.04045, else ((c + 0.055) / 1.055)^2.4.
float linear_channel(float c);
// A theme colour as the worker draws with it: linear, opaque.
viewer::Rgba linear(theme::spec::Color color);

// What the worker draws with, from the theme: the background (`panel`), the inspected block's
// outline (`ink`, 2 px a scale step) and the selection box (`orange`).
struct Style {
  viewer::Rgba background{};
  viewer::Rgba mark{};
  float mark_width = 2;
  viewer::Rgba selection{};
};
Style style_of(const theme::spec::Body& body, float scale);
// Hands the style to the viewer, which sends a changed mark or selection colour on.
void apply_style(viewer::Viewer& viewer, const Style& style);

// The dialog's picture: the window's height less 240 px, within 160..640.
int dialog_viewport_height(int window_height);
// The embedded picture is never lower than this.
inline constexpr int inline_min_height = 96;

struct AnglePreset {
  std::string_view id;
  float yaw;
  float pitch;
};
// North, East, South, West, Top, Isometric.
extern const std::array<AnglePreset, 6> angle_presets;

// "Reset view (R)", a separator, then the six presets; all disabled unless the picture is ready.
std::vector<kit::MenuEntry> angle_entries(viewer::Viewer& viewer);

// The words of a notice of block or entity types that cannot be drawn, by their number.
std::string undrawable_text(std::string_view id, std::size_t count);

// A floating plate of tools laid on the picture: `panel` with a `hairline` border and a small
// shadow. Presses and wheel turns on it never reach the picture below.
class ToolPlate final : public QWidget {
 public:
  explicit ToolPlate(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};

}  // namespace render

class ViewerDisplay final : public QWidget {
  Q_OBJECT

 public:
  explicit ViewerDisplay(viewer::Viewer& viewer, QWidget* parent = nullptr);
  ~ViewerDisplay() override;
  ViewerDisplay(const ViewerDisplay&) = delete;
  ViewerDisplay& operator=(const ViewerDisplay&) = delete;

  ViewerWidget* viewport() const { return viewport_; }
  // Embedded hosting only.
  slice::SliceControls* slice_controls() const { return slice_; }
  // Dialog hosting: the height of the window the dialog stands over, which sizes the picture.
  void set_window_height(int height);

  // Follows the viewer's state; called on every redraw of the viewer.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void reserve_hint();
  void build_inline();
  void build_dialog();
  void refresh_failure();
  void refresh_notices();
  void place_plates();
  QWidget* make_notice(std::string_view technical_id, QLabel*& words, key::KeyButton*& details);

  QPointer<viewer::Viewer> viewer_;
  bool inline_;
  std::uint32_t generation_ = 0;
  ViewerWidget* viewport_ = nullptr;
  controls::Segments* mode_ = nullptr;
  key::KeyButton* retry_ = nullptr;
  key::KeyButton* reset_ = nullptr;  // dialog
  key::KeyButton* angle_ = nullptr;  // embedded

  QWidget* failure_ = nullptr;
  QLabel* failure_text_ = nullptr;
  key::KeyButton* failure_details_ = nullptr;

  // Embedded.
  render::ToolPlate* left_ = nullptr;
  render::ToolPlate* right_ = nullptr;
  slice::SliceControls* slice_ = nullptr;
  QWidget* layer_row_ = nullptr;
  QLabel* layer_label_ = nullptr;
  QWidget* slice_row_ = nullptr;

  // Dialog.
  int window_height_ = 700;
  QWidget* block_notice_ = nullptr;
  QLabel* block_words_ = nullptr;
  key::KeyButton* block_details_ = nullptr;
  QWidget* entity_notice_ = nullptr;
  QLabel* entity_words_ = nullptr;
  key::KeyButton* entity_details_ = nullptr;
  QLabel* hint_ = nullptr;
  QLabel* notice_ = nullptr;
};

}  // namespace tervane_ui::model_view
