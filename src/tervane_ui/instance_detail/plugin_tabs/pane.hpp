// The plug-in pane of a game's page, shown in place of the tab body while a plug-in tab is open:
// the list of the game's plug-in tabs at the left (180 px, its own scrolling, the wheel kept in
// it), and at the right the open tab's page: "Reading…" until it arrives, the unavailable or
// failed state, or the plug-in's view drawn by `Paint`, with a back-to-top key below it unless
// the view is a map or a studio, which fill the pane.
//
//   rows->addWidget(plugin_tabs::pane(view, window, colors, height));
//
// UI thread only.
#pragma once

#include <QWidget>

#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::instance_detail::plugin_tabs {

inline constexpr int tab_list_width = 180;

// `height` is the body's height, which the pane fills; `to_top` starts the pane at its top.
QWidget* pane(InstanceDetailView& view, QWidget* window, const kit::KitColors& colors, int height, bool to_top);

}  // namespace tervane_ui::instance_detail::plugin_tabs
