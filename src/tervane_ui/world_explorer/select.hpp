// Picking an object on the map and the card that says what and where it is. A click selects the
// nearest object under the pointer (icons within 18 px on both axes, routes within 6 px) or
// clears the selection; the card is built fresh from the copied selection on every draw.
//
//   select_at(view, press, release);            // from the map area's pointer release
//   if (auto card = selection_card(view)) ...;   // plain texts and flags; `card_widget` shows them
//
// UI thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "tervane_plugin_api/map.hpp"
#include "tervane_ui/world_explorer/camera.hpp"
#include "tervane_ui/world_explorer/canvas.hpp"

class QWidget;

namespace tervane_ui::world_explorer {

class MapView;

inline constexpr double drag_threshold = 4;
inline constexpr double marker_reach = 18;
inline constexpr double route_reach = 6;
inline constexpr std::size_t pick_limit = 400;

// Where the card and the jump place an object; none for kinds without one.
std::optional<tervane_plugin_api::map::MapPoint> position_of(const tervane_plugin_api::map::MapObject& object);

// The distance in pixels from `pointer` (map-area pixels) to the object when it is hit.
std::optional<double> pick(const tervane_plugin_api::map::MapObject& object, const MapView& view, PixelPoint pointer);

// A press and release without a tool: a drag does nothing, a click selects or clears.
void select_at(MapView& view, PixelPoint press, PixelPoint release);

struct SelectionCard {
  struct Portal {
    std::string line;
    std::string copy;  // "x z"
    tervane_plugin_api::map::Dimension target;
    double x = 0;
    double z = 0;
  };
  std::string title;
  bool estimated = false;
  std::optional<std::string> subtitle;
  std::optional<std::string> detail;
  std::string coordinates;  // "X 3  Z -3"
  std::string copy;         // "3 -3"
  std::string source;       // the whole source line
  bool editable = false;    // the Edit and Delete keys show
  bool locked = false;      // they are disabled while the game runs
  bool bookmark = false;
  std::optional<std::string> share;
  std::optional<Portal> portal;
};

// The white square behind the selected object's place on the map, when it has one.
std::optional<Rectangle> selection_highlight(const MapView& view);

// None when nothing is selected or the selection has no position to show.
std::optional<SelectionCard> selection_card(const MapView& view);

// Jumps to the portal's other side: the dimension and the camera change and the map reloads.
void go_portal(MapView& view, const SelectionCard::Portal& portal);

// The card's content for the map panel; keys act on `view`.
QWidget* card_widget(MapView& view, const SelectionCard& card, QWidget* parent);

}  // namespace tervane_ui::world_explorer
