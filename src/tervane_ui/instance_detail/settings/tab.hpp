// The widgets of a game page's settings tab, drawn from its `InstanceDetailView`: the group
// picker, the chosen group's rows with their keys, and the page's small editor dialog (rename,
// memory, copy, snapshot). Keys hold a weak handle of the view and do nothing once it is gone;
// every change leaves as an intent, nothing is written here.
//
//   column->addWidget(settings_tab(view, this, kit::body(), timers));
//
// UI thread only.
#pragma once

#include <QWidget>

#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::runtime {
class Timers;
}

namespace tervane_ui::instance_detail::settings {

QWidget* settings_tab(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors,
                      runtime::Timers* timers = nullptr);

// Opens `kind` on the view and, when it opened, its dialog on the window's overlay root. The
// dialog follows the view: it shows the editor's failure, is disabled while the page is busy
// and closes once the editor closed.
QWidget* open_editor_dialog(InstanceDetailView& view, editors::EditorKind kind, QWidget* window);

}  // namespace tervane_ui::instance_detail::settings
