// A map in a window of its own: a title bar over a map view that starts from the hand-off of the
// map it was popped out of and talks to its own back end connection.
#pragma once

#include <QWidget>

#include "tervane_ui/world_explorer/handoff.hpp"
#include "tervane_ui/world_explorer/messages.hpp"

namespace tervane_ui::world_explorer {

class MapView;

class MapWindow : public QWidget {
  Q_OBJECT

 public:
  MapWindow(const MapHandoff& handoff, Connection connection, QWidget* parent = nullptr);

  MapView& view() { return *view_; }

 private:
  MapView* view_;
};

}  // namespace tervane_ui::world_explorer
