#include "tervane_ui/runtime/pooled.hpp"

#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace tervane_ui::runtime {
namespace {

// The work waits in a queue of ours under a mutex, and the pool's task carries nothing but the
// turn to take one. Qt's own hand-off to its threads is invisible to ThreadSanitizer (the
// system's Qt is not built for it), so work carried inside it read as a race on everything the
// caller had made for it.
struct Waiting {
  std::mutex mutex;
  std::deque<std::function<void()>> work;
};

Waiting& waiting() {
  static auto* const queue = new Waiting;  // pooled threads may still take work as the process ends
  return *queue;
}

// The pool's threads made ahead meet here.
struct Meeting {
  std::mutex mutex;
  std::condition_variable all_in;
  int expected = 0;
  int arrived = 0;
};

Meeting& threads_meeting() {
  static auto* const meeting = new Meeting;  // as the queue: its tasks may outlive the caller
  return *meeting;
}

}  // namespace

void start_pooled(std::function<void()> work) {
  Waiting& queue = waiting();
  {
    const std::lock_guard lock(queue.mutex);
    queue.work.push_back(std::move(work));
  }
  QThreadPool::globalInstance()->start([] {
    Waiting& queue = waiting();
    std::function<void()> next;
    {
      const std::lock_guard lock(queue.mutex);
      if (queue.work.empty()) return;
      next = std::move(queue.work.front());
      queue.work.pop_front();
    }
    next();
  });
}

void start_pool_threads(int count) {
  QThreadPool* pool = QThreadPool::globalInstance();
  count = std::min(count, pool->maxThreadCount() - pool->activeThreadCount());
  if (count <= 0) return;
  Meeting& meeting = threads_meeting();
  {
    const std::lock_guard lock(meeting.mutex);
    meeting.expected += count;
  }
  // Each task holds its thread until all have one, so the pool cannot hand two to one thread. A
  // task that waits behind other work gives up soon: the others then end too. Like the work
  // above, the tasks carry nothing and meet under a mutex of ours.
  for (int i = 0; i < count; ++i) {
    pool->start([] {
      Meeting& meeting = threads_meeting();
      std::unique_lock lock(meeting.mutex);
      if (++meeting.arrived == meeting.expected) meeting.all_in.notify_all();
      meeting.all_in.wait_for(lock, std::chrono::milliseconds(50),
                              [&] { return meeting.arrived >= meeting.expected; });
    });
  }
}

}  // namespace tervane_ui::runtime
