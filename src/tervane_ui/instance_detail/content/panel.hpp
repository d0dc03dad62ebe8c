// The widgets of a game page's content tab, drawn from its `InstanceDetailView`: the kind
// segments with the add and browse keys, the pending downloads of the shown kind, and the list
// area with its bulk bar, tool row and rows. Keys hold a weak handle of the view and do nothing
// once it is gone; what they change goes through the view.
//
//   column->addWidget(content_tab(view, this, kit::body()));
//
// UI thread only.
#pragma once

#include <QWidget>

#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::instance_detail::content {

QWidget* content_tab(InstanceDetailView& view, QWidget* window_of, const kit::KitColors& colors);

}  // namespace tervane_ui::instance_detail::content
