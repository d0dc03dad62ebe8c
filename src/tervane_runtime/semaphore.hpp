#pragma once
// A counting semaphore that serves waiters first come, first served, hands out permits as RAII
// values and can be closed. A waiter asking for several permits keeps its place: smaller
// requests behind it do not overtake it.
//
//   Semaphore slots{16};
//   auto permit = slots.acquire();          // blocks; fails only once the semaphore is closed
//   if (!permit) return fail(permit.error());
//   ...                                     // the permit returns when `permit` goes away
//
// A caller that must wait for something else at the same time (a cancellation, a second lock)
// takes a ticket instead of blocking: its `wake` runs when the ticket is granted, and it then
// takes the permit or leaves the queue.
//
//   auto ticket = slots.enqueue([&] { signal.notify(); });
//   ...                                     // wait on the signal, which a cancel also wakes
//   if (auto permit = slots.take(ticket)) use(std::move(*permit));
//   else slots.leave(ticket);               // a permit granted meanwhile comes back with it
//
// Every member is thread-safe; permits may outlive the semaphore.

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tervane_runtime {

enum class AcquireError {
  Closed,      // the semaphore was closed
  WouldBlock,  // try_acquire: not enough permits free now, or others are waiting
  TimedOut,    // acquire_for: time ran out first
};

class Semaphore {
  struct State;

 public:
  // A place in the queue; see `enqueue`.
  struct Ticket;

  class Permit {
   public:
    Permit() = default;
    ~Permit() { release(); }
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;
    Permit(Permit&& other) noexcept;
    Permit& operator=(Permit&& other) noexcept;

    std::size_t count() const { return count_; }
    // Gives the permits back now.
    void release();
    // Keeps the permits taken for good (the semaphore's capacity shrinks).
    void forget();

   private:
    friend class Semaphore;
    Permit(std::shared_ptr<State> state, std::size_t count) : state_(std::move(state)), count_(count) {}

    std::shared_ptr<State> state_;
    std::size_t count_ = 0;
  };

  explicit Semaphore(std::size_t permits);
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Blocks until `count` permits are granted in turn.
  [[nodiscard]] std::expected<Permit, AcquireError> acquire(std::size_t count = 1);

  template <class Rep, class Period>
  [[nodiscard]] std::expected<Permit, AcquireError> acquire_for(std::chrono::duration<Rep, Period> timeout,
                                                                std::size_t count = 1) {
    return acquire_until(
        std::chrono::steady_clock::now() + std::chrono::ceil<std::chrono::steady_clock::duration>(timeout), count);
  }
  [[nodiscard]] std::expected<Permit, AcquireError> acquire_until(std::chrono::steady_clock::time_point deadline,
                                                                  std::size_t count = 1);

  // Takes permits only when they are free at once and nobody is waiting ahead.
  [[nodiscard]] std::expected<Permit, AcquireError> try_acquire(std::size_t count = 1);

  // Joins the queue for `count` permits. `wake` runs without any lock held once the ticket is
  // granted, or once the semaphore is closed; it must not block.
  [[nodiscard]] std::shared_ptr<Ticket> enqueue(std::function<void()> wake, std::size_t count = 1);
  bool granted(const Ticket& ticket) const;
  // The permits of a granted ticket, once; none before it is granted.
  [[nodiscard]] std::optional<Permit> take(const std::shared_ptr<Ticket>& ticket);
  // Leaves the queue; permits granted meanwhile come back as a Permit (drop it to return them).
  [[nodiscard]] std::optional<Permit> leave(const std::shared_ptr<Ticket>& ticket);

  void add_permits(std::size_t count);
  // Takes up to `most` free permits for good (the capacity shrinks); gives how many.
  std::size_t withdraw_free(std::size_t most);
  std::size_t available() const;
  // Requests queued now.
  std::size_t waiting() const;

  // Wakes every waiter with Closed and refuses later requests; permits held stay valid.
  void close();
  bool is_closed() const;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tervane_runtime
