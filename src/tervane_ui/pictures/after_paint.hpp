// Work run once after the next frame of a top-level window has been drawn: the picture caches
// count a window's frames with it.
//
//   after_next_frame(view->window(), [] { ... });   // after the paint that is running, or the next
//
// A frame is the window's update request (Qt paints every dirty widget of a window in one), so
// work asked for during a paint runs as soon as that paint is done. Each window gets one hook,
// gone with the window. A hook made during a paint sees only the frames after it, so views
// make their window's hook when they are shown (`watch_frames`). Work for a window that never
// draws again never runs. The hook re-sends the update request to the window and runs the work after it: event
// filters installed on the window after the hook see that request twice.
//
// UI thread only.
#pragma once

#include <functional>

class QWidget;

namespace tervane_ui::pictures {

void after_next_frame(QWidget* window, std::function<void()> work);
// Makes the window's hook now, before the paints that will ask for work.
void watch_frames(QWidget* window);

}  // namespace tervane_ui::pictures
