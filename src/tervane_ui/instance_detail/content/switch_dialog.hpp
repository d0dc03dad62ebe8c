// The version switch dialog of a game page: the project's versions in a list view with a painted
// delegate, a search box and the incompatible-versions fader on the left, the selected version's
// details and changelog on the right, the failure note below and the commit key in the footer.
// It draws the page's `VersionSwitch` and closes itself once the page holds it no longer.
//
//   open_switch_dialog(view, window);   // after view.open_switch(entry, ...)
//
// UI thread only.
#pragma once

#include <QWidget>
#include <cstddef>

#include "tervane_ui/instance_detail/instance_detail_view.hpp"

namespace tervane_ui::instance_detail::content {

// The longest changelog laid out, in bytes; the rest is cut at a character boundary.
inline constexpr std::size_t changelog_cap = 64 * 1024;

// Opens the dialog for the page's open `VersionSwitch`; false when there is none.
bool open_switch_dialog(InstanceDetailView& view, QWidget* window);

}  // namespace tervane_ui::instance_detail::content
