/*
 * Keeps a count of free permits and a first-in, first-out queue of requests, both in a State that
 * the semaphore and its permits share. Blocked callers and ticket holders stand in the same queue,
 * which State::grant serves when permits come back, a ticket joins or a request gives up. A grant
 * lowers the free count at once, before the requester has run, so a granted ticket must be taken
 * or left, or its permits stay missing. Callbacks are collected under the mutex and run after it
 * is released.
 */
#include "tervane_runtime/semaphore.hpp"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <optional>
#include <utility>
#include <vector>

#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_runtime {

// A queued request: a blocked caller waits on `blocked`; a ticket holder is told through `wake`.
struct Semaphore::Ticket {
  explicit Ticket(std::size_t n) : count(n) {}
  std::size_t count;
  bool granted = false;  // guarded by the semaphore's mutex
  bool taken = false;    // guarded by the semaphore's mutex: the permits went to a Permit
  // One condition variable per ticket, so a grant wakes the caller it served instead of the whole
  // queue.
  std::condition_variable blocked;
  std::function<void()> wake;
};

struct Semaphore::State {
  using Wakes = std::vector<std::function<void()>>;

  mutable Mutex mutex;
  std::size_t available TERVANE_GUARDED_BY(mutex) = 0;
  bool closed TERVANE_GUARDED_BY(mutex) = false;
  std::list<std::shared_ptr<Ticket>> waiters TERVANE_GUARDED_BY(mutex);  // in arrival order

  // Hands free permits to waiters in order, stopping at the first that cannot be served, so it
  // is never overtaken. Gives the tickets' wakes, to run once the mutex is released.
  Wakes grant() TERVANE_REQUIRES(mutex) {
    Wakes wakes;
    // With 3 free and requests for 2, 2 and 1, the first is granted and leaves 1; the second stops
    // the loop, and the last waits although 1 would do.
    while (!waiters.empty() && waiters.front()->count <= available) {
      std::shared_ptr<Ticket> first = std::move(waiters.front());
      waiters.pop_front();
      available -= first->count;
      first->granted = true;
      first->blocked.notify_one();
      if (first->wake) wakes.push_back(first->wake);
    }
    return wakes;
  }

  // Call it with the mutex released: a wake that calls back into the semaphore would otherwise
  // lock the same mutex twice.
  static void run(const Wakes& wakes) {
    for (const auto& wake : wakes) wake();
  }

  void give_back(std::size_t count) {
    Wakes wakes;
    {
      MutexLock lock(mutex);
      available += count;
      wakes = grant();
    }
    run(wakes);
  }

  // Takes the permits at once, or queues a ticket and sleeps on it, without limit when there is no
  // deadline. `self` is this state's own shared_ptr, which the Permit needs to keep the state
  // alive.
  std::expected<Permit, AcquireError> acquire(const std::shared_ptr<State>& self, std::size_t count,
                                              std::optional<std::chrono::steady_clock::time_point> deadline) {
    Wakes wakes;
    std::expected<Permit, AcquireError> result = std::unexpected(AcquireError::Closed);
    {
      MutexLock lock(mutex);
      if (closed) return std::unexpected(AcquireError::Closed);
      if (waiters.empty() && count <= available) {
        available -= count;
        return Permit(self, count);
      }
      auto waiter = std::make_shared<Ticket>(count);
      waiters.push_back(waiter);
      auto done = [&]() TERVANE_REQUIRES(mutex) { return waiter->granted || closed; };
      bool in_time = true;
      if (deadline) {
        // wait_until gives the value of `done` at the end, so false means the deadline passed with
        // neither a grant nor a close.
        in_time = waiter->blocked.wait_until(lock.native(), *deadline, done);
      } else {
        waiter->blocked.wait(lock.native(), done);
      }
      // Granted wins over a close or timeout at the same moment.
      if (waiter->granted) return Permit(self, count);
      std::erase(waiters, waiter);
      // Leaving from the front may let the ones behind be served.
      wakes = grant();
      result = std::unexpected(in_time ? AcquireError::Closed : AcquireError::TimedOut);
    }
    run(wakes);
    return result;
  }
};

// The source must end up empty: `take` and `try_acquire` move a Permit while holding the mutex,
// and a temporary that still owned permits would lock it again in its destructor.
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

Semaphore::Semaphore(std::size_t permits) : state_(std::make_shared<State>()) {
  MutexLock lock(state_->mutex);
  state_->available = permits;
}

Semaphore::~Semaphore() { close(); }

std::expected<Semaphore::Permit, AcquireError> Semaphore::acquire(std::size_t count) {
  return state_->acquire(state_, count, std::nullopt);
}

std::expected<Semaphore::Permit, AcquireError> Semaphore::acquire_until(std::chrono::steady_clock::time_point deadline,
                                                                        std::size_t count) {
  return state_->acquire(state_, count, deadline);
}

std::expected<Semaphore::Permit, AcquireError> Semaphore::try_acquire(std::size_t count) {
  MutexLock lock(state_->mutex);
  if (state_->closed) return std::unexpected(AcquireError::Closed);
  if (!state_->waiters.empty() || count > state_->available) return std::unexpected(AcquireError::WouldBlock);
  state_->available -= count;
  return Permit(state_, count);
}

// A request that can be served at once is granted here, so `wake` may run on the calling thread
// before the ticket is returned.
std::shared_ptr<Semaphore::Ticket> Semaphore::enqueue(std::function<void()> wake, std::size_t count) {
  auto ticket = std::make_shared<Ticket>(count);
  ticket->wake = std::move(wake);
  State::Wakes wakes;
  {
    MutexLock lock(state_->mutex);
    if (state_->closed) {
      wakes.push_back(ticket->wake);
    } else {
      state_->waiters.push_back(ticket);
      wakes = state_->grant();
    }
  }
  State::run(wakes);
  return ticket;
}

bool Semaphore::granted(const Ticket& ticket) const {
  MutexLock lock(state_->mutex);
  return ticket.granted && !ticket.taken;
}

// The permits left the free count when the ticket was granted; this only passes them to a Permit,
// and `taken` keeps that from happening twice.
std::optional<Semaphore::Permit> Semaphore::take(const std::shared_ptr<Ticket>& ticket) {
  MutexLock lock(state_->mutex);
  if (!ticket->granted || ticket->taken) return std::nullopt;
  ticket->taken = true;
  return Permit(state_, ticket->count);
}

// After a grant the ticket is no longer queued, so its permits are handed over instead, unless
// already taken. Otherwise it is erased; leaving a second time finds nothing to erase.
std::optional<Semaphore::Permit> Semaphore::leave(const std::shared_ptr<Ticket>& ticket) {
  State::Wakes wakes;
  std::optional<Permit> permit;
  {
    MutexLock lock(state_->mutex);
    if (ticket->granted) {
      if (!ticket->taken) {
        ticket->taken = true;
        permit = Permit(state_, ticket->count);
      }
    } else if (std::erase(state_->waiters, ticket) > 0) {
      // Leaving from the front may let the ones behind be served.
      wakes = state_->grant();
    }
  }
  State::run(wakes);
  return permit;
}

void Semaphore::add_permits(std::size_t count) { state_->give_back(count); }

// Takes from the free count without looking at the queue; with 2 free, asking for 5 gives 2.
std::size_t Semaphore::withdraw_free(std::size_t most) {
  MutexLock lock(state_->mutex);
  const std::size_t taken = std::min(most, state_->available);
  state_->available -= taken;
  return taken;
}

std::size_t Semaphore::available() const {
  MutexLock lock(state_->mutex);
  return state_->available;
}

void Semaphore::close() {
  State::Wakes wakes;
  {
    MutexLock lock(state_->mutex);
    if (state_->closed) return;
    state_->closed = true;
    // Nothing is granted here: blocked callers wake, see `closed` and erase their own entries in
    // State::acquire.
    for (const auto& waiter : state_->waiters) {
      waiter->blocked.notify_one();
      if (waiter->wake) wakes.push_back(waiter->wake);
    }
  }
  State::run(wakes);
}

std::size_t Semaphore::waiting() const {
  MutexLock lock(state_->mutex);
  return state_->waiters.size();
}

bool Semaphore::is_closed() const {
  MutexLock lock(state_->mutex);
  return state_->closed;
}

}  // namespace tervane_runtime
