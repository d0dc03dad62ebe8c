#pragma once
// The connection budget: how many download connections the whole launcher has open at once.
// Copies share one budget. Waiters are served in the order they started waiting, and
// `try_acquire` never overtakes one. Shrinking never interrupts an open connection: permits in
// use retire as their connections are given back.
//
//   auto budget = ConnectionBudget::create(16);
//   {
//     Connection c = budget->acquire();   // blocks while 16 are open
//     ...                                 // talk to the server
//   }                                     // given back here
//
// A waiter that must also watch something else (its cancellation token) uses `wait`, which
// calls it back when the connection is ready, and polls the returned `Waiter`.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "tervane_transfer/request.hpp"

namespace tervane_transfer {

namespace detail {
struct BudgetState;
}

class Connection {
 public:
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

 private:
  friend class ConnectionBudget;
  explicit Connection(std::shared_ptr<detail::BudgetState> state) : state_(std::move(state)) {}
  void release();

  std::shared_ptr<detail::BudgetState> state_;
};

class ConnectionBudget {
 public:
  class Waiter;

  // Size 0 is refused with "transfer concurrency must be positive".
  [[nodiscard]] static std::expected<ConnectionBudget, TransferError> create(std::size_t size);

  // Blocks until a connection is free.
  Connection acquire() const;
  // Joins the queue; `wake` is called (on the releasing thread) when the connection is ready.
  // The waiter counts in `waiting` until it takes the connection or is dropped.
  [[nodiscard]] Waiter wait(std::function<void()> wake) const;
  // A connection when one is free and nobody waits; never blocks.
  std::optional<Connection> try_acquire() const;

  [[nodiscard]] std::expected<void, TransferError> resize(std::size_t size) const;

  std::size_t size() const;
  std::size_t open() const;
  std::size_t waiting() const;
  std::uint64_t received() const;
  // Every engine adds each body chunk it receives here.
  void add_received(std::uint64_t bytes) const;

 private:
  explicit ConnectionBudget(std::shared_ptr<detail::BudgetState> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::BudgetState> state_;
};

class ConnectionBudget::Waiter {
 public:
  Waiter(Waiter&& other) noexcept;
  Waiter& operator=(Waiter&&) = delete;
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;
  // Leaves the queue; a permit granted but not taken goes back.
  ~Waiter();

  // The connection, once granted; nothing before. Gives it only once.
  std::optional<Connection> poll();

 private:
  friend class ConnectionBudget;
  Waiter(std::shared_ptr<detail::BudgetState> state, std::shared_ptr<void> ticket)
      : state_(std::move(state)), ticket_(std::move(ticket)) {}

  std::shared_ptr<detail::BudgetState> state_;
  std::shared_ptr<void> ticket_;  // the semaphore's ticket; empty once the connection is taken
};

}  // namespace tervane_transfer
