/*
 * Hands free permits to queued tickets in arrival order. Joining and releasing both run dispatch
 * under the mutex and call the wakers it gathered only after unlocking, so a waker may call back
 * into the semaphore.
 */
#include "tervane_transfer/detail/fair_semaphore.hpp"

#include <algorithm>
#include <vector>

namespace tervane_transfer::detail {

std::shared_ptr<FairSemaphore::Ticket> FairSemaphore::enqueue(std::function<void()> wake) {
  auto ticket = std::make_shared<Ticket>();
  ticket->wake = std::move(wake);
  Lock lock(mutex_);
  queue_.push_back(ticket);
  auto wakes = dispatch();
  lock.unlock();
  // If a permit was free, the caller's own waker runs here, before it has received its ticket.
  for (auto& wake : wakes) wake();
  return ticket;
}

bool FairSemaphore::granted(const Ticket& ticket) const {
  Lock lock(mutex_);
  return ticket.granted;
}

bool FairSemaphore::leave(const std::shared_ptr<Ticket>& ticket) {
  Lock lock(mutex_);
  // A granted ticket has already left the queue, so nothing is erased and its permit stays with
  // the caller.
  std::erase(queue_, ticket);
  return ticket->granted;
}

bool FairSemaphore::try_take() {
  Lock lock(mutex_);
  if (!queue_.empty() || free_ == 0) return false;
  --free_;
  return true;
}

void FairSemaphore::release(std::size_t permits) {
  Lock lock(mutex_);
  free_ += permits;
  auto wakes = dispatch();
  lock.unlock();
  for (auto& wake : wakes) wake();
}

std::size_t FairSemaphore::withdraw_free(std::size_t most) {
  Lock lock(mutex_);
  const std::size_t taken = std::min(most, free_);
  free_ -= taken;
  return taken;
}

std::vector<std::function<void()>> FairSemaphore::dispatch() {
  std::vector<std::function<void()>> wakes;
  while (free_ > 0 && !queue_.empty()) {
    auto ticket = std::move(queue_.front());
    queue_.pop_front();
    ticket->granted = true;
    --free_;
    if (ticket->wake) wakes.push_back(ticket->wake);
  }
  return wakes;
}

}  // namespace tervane_transfer::detail
