/*
 * Hands out a limited number of connections by pairing a counting semaphore with a record of
 * permits still to be withdrawn. Budget copies, connections and waiters share one state, which
 * lives until the last of them is gone. A permit leaves the semaphore when a connection is taken
 * and comes back through `give_back_permit`, where a pending shrink may swallow it. Blocking and
 * callback waits both go through a `Waiter`.
 */
#include "tervane_transfer/budget.hpp"

#include <algorithm>
#include <mutex>

#include "tervane_runtime/semaphore.hpp"
#include "tervane_runtime/thread_annotations.hpp"
#include "tervane_transfer/detail/signal.hpp"

namespace tervane_transfer {
namespace detail {

struct BudgetState {
  explicit BudgetState(std::size_t size) : slots(size), size(size), size_now(size) {}

  // Permits are counted, not held: a connection's permit is forgotten when taken and added back
  // when the connection ends.
  tervane_runtime::Semaphore slots;
  // `size` and `retiring` change together: permits in existence minus `retiring` equal `size`.
  tervane_runtime::Mutex lock;
  std::size_t size TERVANE_GUARDED_BY(lock);
  std::size_t retiring TERVANE_GUARDED_BY(lock) = 0;
  // `size` for readers, who take no lock: every batch worker reads it at each file.
  std::atomic<std::size_t> size_now;

  std::atomic<std::size_t> open{0};
  std::atomic<std::size_t> waiting{0};
  std::atomic<std::uint64_t> received{0};

  // A permit that comes back retires when a shrink is still owed one; otherwise it wakes the
  // longest waiter.
  void give_back_permit() {
    {
      tervane_runtime::MutexLock guard(lock);
      if (retiring > 0) {
        --retiring;
        return;
      }
    }
    // Done after `lock` is released, since adding a permit may run a waiter's callback on this
    // thread.
    slots.add_permits(1);
  }
};

}  // namespace detail

namespace {
using Ticket = tervane_runtime::Semaphore::Ticket;
}

Connection::Connection(Connection&& other) noexcept : state_(std::move(other.state_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  // Without this test, self-assignment would give back the connection's own permit.
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}

Connection::~Connection() { release(); }

void Connection::release() {
  if (!state_) return;
  // Emptying `state_` first makes a second release do nothing, and the local pointer keeps the
  // state alive for the two calls below.
  auto state = std::move(state_);
  state->open.fetch_sub(1);
  state->give_back_permit();
}

std::expected<ConnectionBudget, TransferError> ConnectionBudget::create(std::size_t size) {
  if (size == 0) return std::unexpected(TransferError::invalid_request("transfer concurrency must be positive"));
  return ConnectionBudget(std::make_shared<detail::BudgetState>(size));
}

Connection ConnectionBudget::acquire() const {
  auto signal = std::make_shared<detail::Signal>();
  auto waiter = wait(signal->waker());
  for (;;) {
    // Read before polling, so that a wake arriving between a failed poll and the wait is not
    // missed.
    const auto seen = signal->generation();
    if (auto connection = waiter.poll()) return std::move(*connection);
    signal->wait(seen);
  }
}

ConnectionBudget::Waiter ConnectionBudget::wait(std::function<void()> wake) const {
  // Counted before queuing, so `try_acquire` already steps aside while the ticket is being added.
  state_->waiting.fetch_add(1);
  return Waiter(state_, state_->slots.enqueue(std::move(wake)));
}

std::optional<Connection> ConnectionBudget::try_acquire() const {
  if (state_->waiting.load() != 0) return std::nullopt;
  auto permit = state_->slots.try_acquire();
  if (!permit) return std::nullopt;
  // A permit left to its own destructor would bypass the retirement check in `give_back_permit`.
  permit->forget();
  state_->open.fetch_add(1);
  return Connection(state_);
}

std::expected<void, TransferError> ConnectionBudget::resize(std::size_t size) const {
  if (size == 0) return std::unexpected(TransferError::invalid_request("transfer concurrency must be positive"));
  std::size_t added = 0;
  {
    tervane_runtime::MutexLock guard(state_->lock);
    const std::size_t current = state_->size;
    if (size > current) {
      const std::size_t grow = size - current;
      // Growing from 1 to 3 with one retirement pending cancels that one and adds a single new
      // permit.
      const std::size_t cancelled = std::min(state_->retiring, grow);
      state_->retiring -= cancelled;
      added = grow - cancelled;
    } else {
      const std::size_t shrink = current - size;
      // Free permits go at once and the rest are owed: shrinking 2 to 1 with both open withdraws 0
      // and sets `retiring` to 1. An equal size comes here with a shrink of 0.
      const std::size_t withdrawn = state_->slots.withdraw_free(shrink);
      state_->retiring += shrink - withdrawn;
    }
    state_->size = size;
    state_->size_now.store(size);
  }
  // Released outside the state lock: it wakes waiters, whose callbacks may touch the budget.
  if (added > 0) state_->slots.add_permits(added);
  return {};
}

std::size_t ConnectionBudget::size() const { return state_->size_now.load(); }

std::size_t ConnectionBudget::open() const { return state_->open.load(); }
std::size_t ConnectionBudget::waiting() const { return state_->waiting.load(); }
std::uint64_t ConnectionBudget::received() const { return state_->received.load(); }
void ConnectionBudget::add_received(std::uint64_t bytes) const { state_->received.fetch_add(bytes); }

ConnectionBudget::Waiter::Waiter(Waiter&& other) noexcept
    : state_(std::move(other.state_)), ticket_(std::move(other.ticket_)) {}

ConnectionBudget::Waiter::~Waiter() {
  if (!state_ || !ticket_) return;
  auto ticket = std::static_pointer_cast<Ticket>(ticket_);
  state_->waiting.fetch_sub(1);
  // A permit granted but never polled takes the same way back as a closed connection's, so it can
  // retire or pass to the next waiter.
  if (auto permit = state_->slots.leave(ticket)) {
    permit->forget();
    state_->give_back_permit();
  }
}

std::optional<Connection> ConnectionBudget::Waiter::poll() {
  if (!ticket_) return std::nullopt;
  auto ticket = std::static_pointer_cast<Ticket>(ticket_);
  auto permit = state_->slots.take(ticket);
  if (!permit) return std::nullopt;
  permit->forget();
  // With the ticket gone, later polls give nothing and the destructor does not lower `waiting`
  // again.
  ticket_.reset();
  state_->open.fetch_add(1);
  state_->waiting.fetch_sub(1);
  return Connection(state_);
}

}  // namespace tervane_transfer
