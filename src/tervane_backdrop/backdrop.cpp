#include "tervane_backdrop/backdrop.hpp"

#include <QGuiApplication>
#include <QThread>
#include <QWindow>

namespace tervane_backdrop {

bool set_blur(QWindow* window, bool /*wanted*/, bool /*dark*/) {
  if (window == nullptr || QGuiApplication::instance() == nullptr) return false;
  if (QThread::currentThread() != QGuiApplication::instance()->thread()) return false;
  // The visual-effect view is an AppKit view; this build has no AppKit window to give one.
  return false;
}

}  // namespace tervane_backdrop
