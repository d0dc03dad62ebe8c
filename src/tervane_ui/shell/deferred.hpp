// Deferred shell requests: work that changes the shell, asked for while a key, a menu or a
// dialog is still handling its own click, runs only once that event has been handled. The step
// is queued on the main window and reaches the shell through a weak handle; when the window or
// the shell has gone by then, it is dropped without a word.
//
//   defer(window, shell, [game](LauncherShell& shell, QWidget* window) { shell.choose_current(game); });
//
// UI thread only; deferral only reorders work within it.
#pragma once

#include <functional>

class QWidget;

namespace tervane_ui::shell {

class LauncherShell;

using DeferredStep = std::function<void(LauncherShell& shell, QWidget* window)>;

// Queues `step` after the current event. Without a window the shell's own window is used.
void defer(QWidget* window, LauncherShell* shell, DeferredStep step);

}  // namespace tervane_ui::shell
