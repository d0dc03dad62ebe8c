// A blurred, translucent backdrop behind a window's content, in the light or the dark look.
// Only an AppKit window can have one; on every other platform `set_blur` answers false and
// changes nothing, so the caller keeps its opaque background.
//
//   if (!tervane_backdrop::set_blur(window->windowHandle(), true, dark)) paint_opaque();
//
// UI thread only.
#pragma once

class QWindow;

namespace tervane_backdrop {

// Adds (or with `wanted` false removes) the backdrop; true when it acted.
bool set_blur(QWindow* window, bool wanted, bool dark);

}  // namespace tervane_backdrop
