// The studio's 3D viewer in its window: the model viewer (controller and widget) behind the
// studio's `Viewer` interface. `viewer_display` is the one place that chooses the widget the
// viewport shows for a viewer.
//
//   StudioHooks hooks;
//   hooks.make_viewer = model_viewers({});   // the window's factory
//
// UI thread only.
#pragma once

#include <QWidget>

#include "tervane_ui/model_view/viewer.hpp"
#include "tervane_ui/schematic_studio/viewer.hpp"

namespace tervane_ui::schematic_studio {

// The widget that shows `viewer` in the studio's viewport.
QWidget* viewer_display(model_view::viewer::Viewer& viewer);

// A factory of embedded model viewers; `options` gives the worker start, the timers and the
// clock (tests pass fakes), its hooks are the studio's.
ViewerFactory model_viewers(model_view::viewer::Viewer::Options options);

}  // namespace tervane_ui::schematic_studio
