/*
 * Builds the popped-out map window: a title above a body in which a seed bar and a map panel work
 * on the same view. The view takes the hand-off before either widget is built on it, and gets its
 * connection last, once both exist.
 */
#include "tervane_ui/world_explorer/window.hpp"

#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/panel.hpp"
#include "tervane_ui/world_explorer/seed_bar.hpp"

namespace tervane_ui::world_explorer {

// The view is handed this window as its parent, so no delete is needed here.
MapWindow::MapWindow(const MapHandoff& handoff, Connection connection, QWidget* parent)
    : QWidget(parent), view_(new MapView({}, {}, this)) {
  setObjectName("map-window");
  view_->take_handoff(handoff);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* title = new QLabel(QString::fromUtf8(i18n::text("map-window-title").data(), static_cast<qsizetype>(i18n::text("map-window-title").size())), this);
  title->setObjectName("map-window-title");
  title->setContentsMargins(12, 8, 12, 8);
  layout->addWidget(title);
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(12, 0, 12, 12);
  column->setSpacing(12);
  column->addWidget(new SeedBar(*view_, body));
  // Stretch 1 gives the spare height to the map; the seed bar has none.
  column->addWidget(new MapPanel(*view_, body), 1);
  layout->addWidget(body, 1);
  view_->connect(std::move(connection));
}

}  // namespace tervane_ui::world_explorer
