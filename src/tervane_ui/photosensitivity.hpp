// The note shown when the photosensitivity filter is switched on: it relies on what authors
// declare and cannot guarantee safety. "Got it, don't show again" calls `dismissed` once, then
// closes; "Got it", Escape, the backdrop and the close key only close it.
//
//   photosensitivity::warn([page = QPointer(&discover)] { if (page) page->remember_warning_dismissed(); }, window);
//
// UI thread only.
#pragma once

#include <functional>

class QWidget;

namespace tervane_ui::photosensitivity {

inline constexpr int width_px = 440;

// Answers the panel, or null when the window has no overlay root.
QWidget* warn(std::function<void()> dismissed, QWidget* window);

}  // namespace tervane_ui::photosensitivity
