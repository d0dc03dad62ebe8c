// The coordinates pill: where the pointer is, the jump form that moves the map to typed X and Z,
// the matching coordinates in the other dimension (Overworld and Nether only), and the bookmark
// key that turns the selected object into a new marker. The form's texts and flags live in the
// seed form, so they survive a change of world.
//
//   cursor_text(view.hover);   // "X 120  Z -45"
//   open_jump(view);           // the pill shows the form
//   jump(view);                // moves the camera, or marks the input invalid
//
// UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_core/worlds/map/store.hpp"
#include "tervane_plugin_api/map.hpp"

class QWidget;

namespace tervane_ui::world_explorer {

class MapView;

inline constexpr double coordinate_limit = 29'900'000;

// "X 2  Z -0": each number to no decimals, halves to the even neighbour.
std::string cursor_text(const tervane_plugin_api::map::MapPoint& point);
// A finite decimal number with blanks around it; infinity and not-a-number do not count.
std::optional<double> read_coordinate(std::string_view text);

// The other dimension's side of the typed coordinates, from the texts as they stand.
struct PortalTarget {
  tervane_plugin_api::map::Dimension dimension;
  std::int64_t x = 0;
  std::int64_t z = 0;
};
std::optional<PortalTarget> portal_target(const MapView& view);
// "Corresponding coordinates X -13  Z 0" and its clipboard text "-13 0".
std::string portal_line(const PortalTarget& target);
std::string portal_copy(const PortalTarget& target);
// Switches to the other dimension, centred on the target; the form closes.
void go_portal_target(MapView& view);

void open_jump(MapView& view);
void close_jump(MapView& view);
// Reads both inputs: a valid pair moves the camera and closes the form, anything else keeps it
// open with the message.
void jump(MapView& view);
// The inputs changed: the invalid mark goes once the texts differ from the last attempt.
void jump_texts_changed(MapView& view, std::string x, std::string z);

// The marker the bookmark key prefills from the selected object, when it has a position.
std::optional<tervane_core::worlds::map::annotations::Annotation> bookmark_marker(const MapView& view);
void bookmark_selected(MapView& view, QWidget* window);

}  // namespace tervane_ui::world_explorer

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tervane_ui::key {
class KeyButton;
}

namespace tervane_ui::world_explorer {

// The open jump form inside the coordinates pill. Its inputs persist, so typing keeps focus and
// caret while the rest follows the view.
class JumpForm : public QWidget {
 public:
  JumpForm(MapView& view, QWidget* parent);
  // Shows the form's texts, the invalid line and the portal row as the view holds them.
  void sync();
  // Puts the keyboard focus into the X input.
  void focus_x();
  QLineEdit* x_input() const { return x_; }
  QLineEdit* z_input() const { return z_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void edited();

  MapView& view_;
  QLineEdit* x_;
  QLineEdit* z_;
  QLabel* invalid_;
  QWidget* portal_row_;
  QLabel* portal_line_;
};

}  // namespace tervane_ui::world_explorer
