// The framed map: the map area with its four corner toolbars and status area floating over it,
// and the layers and messages popovers. Toolbars, the status area and the popovers swallow
// presses and wheel turns over them, so neither reaches the map. Everything shown is read from
// the view through `view_controls` and `notices`; the panel keeps no state of the map's own.
//
//   auto* panel = new MapPanel(view, parent);   // redraws whenever the view changes
#pragma once

#include <QFrame>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

namespace tervane_ui::controls {
class PortTabs;
}
namespace tervane_ui::key {
class KeyButton;
}
namespace tervane_ui::kit {
class SearchSelect;
}
class QLabel;

namespace tervane_ui::world_explorer {

class MapView;
class MapArea;
class JumpForm;

// A box over the map that keeps presses and wheel turns to itself: bare, a card, or a toolbar
// whose backing keeps its keys readable over any map, a snowy one in the light tone too.
class Floating : public QFrame {
 public:
  enum class Look : std::uint8_t { Bare, Card, Toolbar };
  explicit Floating(QWidget* parent = nullptr, bool card = false);
  Floating(QWidget* parent, Look look);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Look look_ = Look::Bare;
};

class MapPanel : public QFrame {
  Q_OBJECT

 public:
  explicit MapPanel(MapView& view, QWidget* parent = nullptr);

  MapArea* area() const { return area_; }
  // Opens or closes a popover as its key does.
  void toggle_layers();
  void toggle_notices();
  void toggle_tools();
  QWidget* layers_popover() const { return layers_; }
  QWidget* notices_popover() const { return notices_; }
  QWidget* tools_popover() const { return tools_; }
  JumpForm* jump_form() const { return jump_form_; }
  QLabel* cursor_readout() const { return coordinates_; }
  QWidget* selection_card() const { return card_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sync();
  void place();
  void rebuild_layers();
  void rebuild_notices();
  void rebuild_tools();
  void sync_card();

  MapView& view_;
  MapArea* area_;
  Floating* top_left_;
  Floating* top_right_;
  Floating* bottom_left_;
  Floating* bottom_right_;
  controls::PortTabs* dimensions_;
  key::KeyButton* place_key_;
  controls::PortTabs* bases_;
  kit::SearchSelect* xaero_key_;
  key::KeyButton* notices_key_;
  QWidget* dot_;
  QLabel* coordinates_;
  JumpForm* jump_form_;
  Floating* coordinates_pill_;
  Floating* hint_pill_;
  QWidget* hint_holder_;
  QLabel* hint_;
  key::KeyButton* pop_out_key_;
  key::KeyButton* tools_key_;
  key::KeyButton* layers_key_;
  Floating* layers_;
  Floating* notices_;
  Floating* tools_;
  QPointer<QWidget> tools_content_;
  std::string tools_said_;
  QPointer<QWidget> layers_content_;
  QPointer<QWidget> notices_content_;
  Floating* card_;
  QPointer<QWidget> card_content_;
  std::string card_said_;
  std::string shown_signature_;
  std::string layers_said_;
  std::string notices_said_;
  int layers_scroll_ = 0;
};

}  // namespace tervane_ui::world_explorer
