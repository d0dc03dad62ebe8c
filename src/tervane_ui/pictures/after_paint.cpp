/*
 * Runs queued functions right after a window has handled its update request. One `AfterPaint` per
 * window, found again by its object name among the window's direct children, filters the window's
 * events: it sends the request on itself, so the painting is finished when the call returns, and
 * then empties the queue.
 */
#include "tervane_ui/pictures/after_paint.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <utility>
#include <vector>

namespace tervane_ui::pictures {
namespace {

constexpr const char* hook_name = "tervane-after-paint";

class AfterPaint final : public QObject {
 public:
  explicit AfterPaint(QWidget* window) : QObject(window), window_(window) {
    setObjectName(hook_name);
    window->installEventFilter(this);
  }

  void add(std::function<void()> work) { waiting_.push_back(std::move(work)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // `sending_` lets the re-sent request through to the window; without it the filter would catch
    // and re-send it endlessly.
    if (watched != window_ || event->type() != QEvent::UpdateRequest || sending_) return false;
    sending_ = true;
    QCoreApplication::sendEvent(window_, event);
    sending_ = false;
    // Work added by this paint, and any that waited for it; work added by the work waits for
    // the next frame.
    std::vector<std::function<void()>> now = std::exchange(waiting_, {});
    // Loops over `now`, because work may call `add` and change `waiting_`.
    for (auto& work : now) work();
    // Stops the original request, which has already been handled above.
    return true;
  }

 private:
  QWidget* window_;
  std::vector<std::function<void()>> waiting_;
  bool sending_ = false;
};

AfterPaint& hook_of(QWidget* window) {
  auto* hook = dynamic_cast<AfterPaint*>(window->findChild<QObject*>(hook_name, Qt::FindDirectChildrenOnly));
  return hook ? *hook : *new AfterPaint(window);  // owned by the window
}

}  // namespace

void after_next_frame(QWidget* window, std::function<void()> work) { hook_of(window).add(std::move(work)); }

void watch_frames(QWidget* window) { hook_of(window); }

}  // namespace tervane_ui::pictures
