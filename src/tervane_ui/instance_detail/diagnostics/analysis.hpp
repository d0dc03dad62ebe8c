// The crash analysis dialog of a game's page: the analysed log's header, then what the
// analyzers found (title, advice and evidence of each), "nothing recognised" or the failure,
// and a key that copies the plain-text report with the redacted snapshot. It follows the page:
// each change redraws it, and closing it forgets the analysis so a late answer is dropped.
//
//   diagnostics::analysis::open_dialog(page, window);   // after page.open_log_analysis(window)
//
// UI thread only.
#pragma once

#include <QWidget>
#include <string>
#include <string_view>

#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::instance_detail {
class InstanceDetailView;
}

namespace tervane_ui::instance_detail::diagnostics::analysis {

// A caption "Technical details" over the text in the monospace face, in a scrolling box whose
// text carries the element id.
QWidget* technical_detail(std::string_view id, std::string_view text, const kit::KitColors& colors);

// Opens the dialog on the window for the page's open analysis; null without an overlay root or
// without an analysis.
QWidget* open_dialog(InstanceDetailView& view, QWidget* window);

}  // namespace tervane_ui::instance_detail::diagnostics::analysis
