// The widgets of a game page's overview, worlds, history and screenshots tabs and of its plug-in pane,
// drawn from the page's `InstanceDetailView`. Keys hold a weak handle of the view and do
// nothing once it is gone. A section that is not read yet shows "Reading…"; a failed one its
// failure block with a retry key and the technical details.
//
//   column->addWidget(overview_body(view, this, kit::body()));
//
// UI thread only.
#pragma once

#include <QWidget>
#include <string>

#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::instance_detail::panels {

QWidget* overview_body(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors);
QWidget* history_body(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors);
QWidget* screenshots_body(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors);
// The worlds tab: its sub-view switch, the worlds or the servers.
QWidget* worlds_body(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors);
// The problem rows the overview shows, for the diagnostics tab's problems part.
QWidget* problems_list(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors);
// Opens the screenshot viewer on `window` (an in-window dialog) unless one is open; the dialog
// when it opened.
QWidget* open_viewer(InstanceDetailView& view, const std::string& name, QWidget* window);

}  // namespace tervane_ui::instance_detail::panels
