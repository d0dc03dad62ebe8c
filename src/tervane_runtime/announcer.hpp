#pragma once
// Announcer: tells listeners about changes made under a lock only after the lock is released,
// and in the order the changes were made. The producer posts while it holds its lock (so the
// queue's order is the order of the changes) and drains after releasing it:
//
//   { tervane_runtime::MutexLock lock(mutex_); apply(change); announcer_.post([hub, change] { hub.saved(change); }); }
//   announcer_.drain();   // runs the announcements, no lock of the producer held
//
// One thread drains at a time: a drain that finds another one running (on another thread, or
// an outer drain on this thread when a listener changes the producer again) leaves its posts
// to that one, so a listener may call back into the producer without deadlock. An announcement
// that throws ends its drain with that exception; the posts behind it run at the next drain.

#include <deque>
#include <functional>
#include <mutex>

#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_runtime {

class Announcer {
 public:
  void post(std::function<void()> announcement) {
    tervane_runtime::MutexLock lock(mutex_);
    queue_.push_back(std::move(announcement));
  }

  void drain() {
    tervane_runtime::MutexLock lock(mutex_);
    if (draining_) return;
    draining_ = true;
    while (!queue_.empty()) {
      auto next = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      try {
        next();
      } catch (...) {
        // Left set, the flag would keep every later drain from running anything.
        lock.lock();
        draining_ = false;
        throw;
      }
      lock.lock();
    }
    draining_ = false;
  }

 private:
  tervane_runtime::Mutex mutex_;
  std::deque<std::function<void()>> queue_ TERVANE_GUARDED_BY(mutex_);
  bool draining_ TERVANE_GUARDED_BY(mutex_) = false;
};

}  // namespace tervane_runtime
