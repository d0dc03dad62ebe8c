#include "tervane_transfer/detail/fair_semaphore.hpp"

#include <algorithm>
#include <vector>

namespace tervane_transfer::detail {

std::shared_ptr<FairSemaphore::Ticket> FairSemaphore::enqueue(std::function<void()> wake) {
  auto ticket = std::make_shared<Ticket>();
  ticket->wake = std::move(wake);
  std::unique_lock lock(mutex_);
  queue_.push_back(ticket);
  dispatch(lock);
  return ticket;
}

bool FairSemaphore::granted(const Ticket& ticket) const {
  std::lock_guard lock(mutex_);
  return ticket.granted;
}

bool FairSemaphore::leave(const std::shared_ptr<Ticket>& ticket) {
  std::lock_guard lock(mutex_);
  std::erase(queue_, ticket);
  return ticket->granted;
}

bool FairSemaphore::try_take() {
  std::lock_guard lock(mutex_);
  if (!queue_.empty() || free_ == 0) return false;
  --free_;
  return true;
}

void FairSemaphore::release(std::size_t permits) {
  std::unique_lock lock(mutex_);
  free_ += permits;
  dispatch(lock);
}

std::size_t FairSemaphore::withdraw_free(std::size_t most) {
  std::lock_guard lock(mutex_);
  const std::size_t taken = std::min(most, free_);
  free_ -= taken;
  return taken;
}

void FairSemaphore::dispatch(std::unique_lock<std::mutex>& lock) {
  std::vector<std::function<void()>> wakes;
  while (free_ > 0 && !queue_.empty()) {
    auto ticket = std::move(queue_.front());
    queue_.pop_front();
    ticket->granted = true;
    --free_;
    if (ticket->wake) wakes.push_back(ticket->wake);
  }
  lock.unlock();
  for (auto& wake : wakes) wake();
}

}  // namespace tervane_transfer::detail
