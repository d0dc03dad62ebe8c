/*
 * Merges a burst of change signals into one refresh, through a flag shared by the signal's handler
 * and the timer it starts.
 */
#include "tervane_ui/schematic_studio/refresh.hpp"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <utility>

#include "tervane_ui/schematic_studio/studio_view.hpp"

namespace tervane_ui::schematic_studio {

void refresh_on_change(StudioView& view, QWidget* owner, std::function<void()> refresh) {
  auto queued = std::make_shared<bool>(false);
  QObject::connect(&view, &StudioView::changed, owner, [owner, queued, refresh = std::move(refresh)] {
    if (*queued) return;
    *queued = true;
    // The flag is cleared before refresh runs, so a change signalled during it queues another.
    QTimer::singleShot(0, owner, [queued, refresh] {
      *queued = false;
      refresh();
    });
  });
}

}  // namespace tervane_ui::schematic_studio
