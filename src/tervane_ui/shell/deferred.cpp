#include "tervane_ui/shell/deferred.hpp"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_ui::shell {

void defer(QWidget* window, LauncherShell* shell, DeferredStep step) {
  if (shell == nullptr) return;
  if (window == nullptr) window = shell->window();
  QPointer<QWidget> weak_window(window);
  QPointer<LauncherShell> weak_shell(shell);
  // Queued on the window: a window that closes first takes the step with it.
  QMetaObject::invokeMethod(
      window,
      [weak_window, weak_shell, step = std::move(step)] {
        if (!weak_window || !weak_shell) return;
        step(*weak_shell, weak_window.data());
      },
      Qt::QueuedConnection);
}

}  // namespace tervane_ui::shell
