#include "tervane_runtime/semaphore.hpp"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_runtime {

struct Semaphore::State {
  struct Waiter {
    explicit Waiter(std::size_t n) : count(n) {}
    std::size_t count;
    bool granted = false;
    std::condition_variable wake;
  };

  mutable tervane_runtime::Mutex mutex;
  std::size_t available TERVANE_GUARDED_BY(mutex) = 0;
  bool closed TERVANE_GUARDED_BY(mutex) = false;
  std::list<Waiter*> waiters TERVANE_GUARDED_BY(mutex);  // in arrival order; each lives on its waiting thread's stack

  // Guarded by `mutex`. Hands free permits to waiters in order, stopping at the first that
  // cannot be served, so it is never overtaken.
  void grant() TERVANE_REQUIRES(mutex) {
    while (!waiters.empty() && waiters.front()->count <= available) {
      Waiter* first = waiters.front();
      waiters.pop_front();
      available -= first->count;
      first->granted = true;
      first->wake.notify_one();
    }
  }

  void give_back(std::size_t count) {
    tervane_runtime::MutexLock lock(mutex);
    available += count;
    grant();
  }

  std::expected<Permit, AcquireError> acquire(const std::shared_ptr<State>& self, std::size_t count,
                                              std::optional<std::chrono::steady_clock::time_point> deadline) {
    tervane_runtime::MutexLock lock(mutex);
    if (closed) return std::unexpected(AcquireError::Closed);
    if (waiters.empty() && count <= available) {
      available -= count;
      return Permit(self, count);
    }
    Waiter waiter(count);
    auto place = waiters.insert(waiters.end(), &waiter);
    auto done = [&]() TERVANE_REQUIRES(mutex) { return waiter.granted || closed; };
    bool in_time = true;
    if (deadline) {
      in_time = waiter.wake.wait_until(lock.native(), *deadline, done);
    } else {
      waiter.wake.wait(lock.native(), done);
    }
    if (waiter.granted) return Permit(self, count);  // granted wins over a close or timeout at the same moment
    waiters.erase(place);
    // Leaving from the front may let the ones behind be served.
    grant();
    return std::unexpected(in_time ? AcquireError::Closed : AcquireError::TimedOut);
  }
};

Semaphore::Permit::Permit(Permit&& other) noexcept
    : state_(std::move(other.state_)), count_(std::exchange(other.count_, 0)) {}

Semaphore::Permit& Semaphore::Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
    count_ = std::exchange(other.count_, 0);
  }
  return *this;
}

void Semaphore::Permit::release() {
  if (state_ && count_ > 0) state_->give_back(count_);
  state_.reset();
  count_ = 0;
}

void Semaphore::Permit::forget() {
  state_.reset();
  count_ = 0;
}

Semaphore::Semaphore(std::size_t permits) : state_(std::make_shared<State>()) { state_->available = permits; }

Semaphore::~Semaphore() { close(); }

std::expected<Semaphore::Permit, AcquireError> Semaphore::acquire(std::size_t count) {
  return state_->acquire(state_, count, std::nullopt);
}

std::expected<Semaphore::Permit, AcquireError> Semaphore::acquire_until(std::chrono::steady_clock::time_point deadline,
                                                                        std::size_t count) {
  return state_->acquire(state_, count, deadline);
}

std::expected<Semaphore::Permit, AcquireError> Semaphore::try_acquire(std::size_t count) {
  tervane_runtime::MutexLock lock(state_->mutex);
  if (state_->closed) return std::unexpected(AcquireError::Closed);
  if (!state_->waiters.empty() || count > state_->available) return std::unexpected(AcquireError::WouldBlock);
  state_->available -= count;
  return Permit(state_, count);
}

void Semaphore::add_permits(std::size_t count) { state_->give_back(count); }

std::size_t Semaphore::available() const {
  tervane_runtime::MutexLock lock(state_->mutex);
  return state_->available;
}

void Semaphore::close() {
  tervane_runtime::MutexLock lock(state_->mutex);
  if (state_->closed) return;
  state_->closed = true;
  for (auto* waiter : state_->waiters) waiter->wake.notify_one();
}

std::size_t Semaphore::waiting() const {
  tervane_runtime::MutexLock lock(state_->mutex);
  return state_->waiters.size();
}

bool Semaphore::is_closed() const {
  tervane_runtime::MutexLock lock(state_->mutex);
  return state_->closed;
}

}  // namespace tervane_runtime
