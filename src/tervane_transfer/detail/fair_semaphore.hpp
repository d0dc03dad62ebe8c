#pragma once
// A counting semaphore that serves its waiters first come, first served, and whose waits can
// be abandoned: a waiter takes a ticket, is called back when the ticket is granted, and either
// keeps the permit or gives the ticket up. The connection budget and the destination locks are
// built on it, so that a transfer can wait for a permit and for its token at the same time.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "tervane_transfer/detail/thread_safety.hpp"

namespace tervane_transfer::detail {

class FairSemaphore {
 public:
  struct Ticket {
    std::function<void()> wake;
    bool granted = false;  // guarded by the semaphore's mutex
  };

  explicit FairSemaphore(std::size_t permits) : free_(permits) {}

  // Joins the queue. `wake` is called, without any lock held, when the ticket is granted.
  std::shared_ptr<Ticket> enqueue(std::function<void()> wake);
  bool granted(const Ticket& ticket) const;
  // Leaves the queue. Gives true when the ticket had already been granted: the caller then
  // holds that permit and must return it.
  bool leave(const std::shared_ptr<Ticket>& ticket);

  // Takes a permit only when one is free and nobody is queued.
  bool try_take();
  void release(std::size_t permits = 1);
  // Removes up to `most` free permits for good; gives how many.
  std::size_t withdraw_free(std::size_t most);

 private:
  // Grants free permits in queue order; gives the wakers to call once the lock is released.
  std::vector<std::function<void()>> dispatch() REQUIRES(mutex_);

  mutable Mutex mutex_;
  std::size_t free_ GUARDED_BY(mutex_);
  std::deque<std::shared_ptr<Ticket>> queue_ GUARDED_BY(mutex_);
};

}  // namespace tervane_transfer::detail
