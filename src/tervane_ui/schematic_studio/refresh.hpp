// Widgets that show a studio view rebuild once after the events that changed it, on the next turn
// of the event loop: a key's own click may be what changed the view.
#pragma once

#include <functional>

class QWidget;

namespace tervane_ui::schematic_studio {

class StudioView;

// `refresh` runs on `owner`'s thread while `owner` lives, at most once per turn.
void refresh_on_change(StudioView& view, QWidget* owner, std::function<void()> refresh);

}  // namespace tervane_ui::schematic_studio
