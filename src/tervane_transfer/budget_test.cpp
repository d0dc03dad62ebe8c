/*
 * Checks the budget's queue order, its resizing and its counters through small hand-traced cases.
 * Connections sit in `std::optional` so a test can give one back at a chosen moment, and a helper
 * thread stands in for a caller blocked in `acquire`. Where no thread is needed, a `Waiter` is
 * polled or dropped directly.
 */
#include "tervane_transfer/budget.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_transfer/testing/eventually.hpp"

namespace tervane_transfer {
namespace {

using testing::eventually;

// A waiter on its own thread that records when it got its connection.
struct Waiting {
  // The budget is captured by value; copies share one state, so the thread competes for the same
  // permits as the test.
  explicit Waiting(const ConnectionBudget& budget)
      : thread([this, budget] {
          auto connection = budget.acquire();
          granted = true;
          while (!done) std::this_thread::yield();
        }) {}
  // `done` is read only after `acquire` returns, so the budget must be able to grant the
  // connection by now or the join never ends.
  ~Waiting() {
    done = true;
    thread.join();
  }
  std::atomic<bool> granted{false};
  std::atomic<bool> done{false};
  // Declared last so both flags exist before the thread that uses them starts.
  std::thread thread;
};

TEST(ConnectionBudget, refuses_size_zero) {
  EXPECT_EQ(ConnectionBudget::create(0).error().message(),
            "invalid transfer request: transfer concurrency must be positive");
  auto budget = *ConnectionBudget::create(2);
  EXPECT_EQ(budget.resize(0).error().message(), "invalid transfer request: transfer concurrency must be positive");
  EXPECT_EQ(budget.size(), 2u);
}

TEST(ConnectionBudget, second_acquire_waits_for_the_first_release) {
  auto budget = *ConnectionBudget::create(1);
  std::optional<Connection> first = budget.acquire();
  Waiting second(budget);
  ASSERT_TRUE(eventually([&] { return budget.waiting() == 1; }));
  EXPECT_FALSE(second.granted);
  EXPECT_EQ(budget.open(), 1u);
  first.reset();
  EXPECT_TRUE(eventually([&] { return second.granted.load(); }));
  // No waiting needed: `granted` is set after `acquire` returns, and by then the count has been
  // lowered.
  EXPECT_EQ(budget.waiting(), 0u);
}

TEST(ConnectionBudget, shrink_retires_permits_as_connections_return) {
  auto budget = *ConnectionBudget::create(2);
  std::optional<Connection> a = budget.acquire();
  std::optional<Connection> b = budget.acquire();
  ASSERT_TRUE(budget.resize(1));
  EXPECT_EQ(budget.size(), 1u);
  Waiting waiter(budget);
  ASSERT_TRUE(eventually([&] { return budget.waiting() == 1; }));
  a.reset();  // retired, not handed on
  EXPECT_FALSE(waiter.granted);
  // The first return paid off the one pending retirement, so this permit reaches the waiter.
  b.reset();
  EXPECT_TRUE(eventually([&] { return waiter.granted.load(); }));
}

TEST(ConnectionBudget, grow_cancels_pending_retirements_first) {
  auto budget = *ConnectionBudget::create(2);
  std::optional<Connection> a = budget.acquire();
  std::optional<Connection> b = budget.acquire();
  ASSERT_TRUE(budget.resize(1));  // one retirement pending
  ASSERT_TRUE(budget.resize(3));  // cancels it and adds one permit
  Waiting waiter(budget);
  EXPECT_TRUE(eventually([&] { return waiter.granted.load(); }));
  a.reset();
  b.reset();
  // Both permits came back: two more connections fit beside the waiter's.
  auto c = budget.try_acquire();
  auto d = budget.try_acquire();
  EXPECT_TRUE(c && d);
  // The waiter's connection plus `c` and `d` make three, the full size.
  EXPECT_FALSE(budget.try_acquire());
}

TEST(ConnectionBudget, try_acquire_never_overtakes_a_waiter) {
  auto budget = *ConnectionBudget::create(1);
  std::optional<Connection> held = budget.acquire();
  auto waiter = budget.wait(nullptr);
  held.reset();  // the permit goes to the waiter
  // The granted permit still belongs to the waiter, which counts in `waiting` until it polls.
  EXPECT_FALSE(budget.try_acquire());
  EXPECT_TRUE(waiter.poll());
}

TEST(ConnectionBudget, dropping_a_waiter_restores_counts_and_passes_its_permit_on) {
  auto budget = *ConnectionBudget::create(1);
  std::optional<Connection> held = budget.acquire();
  {
    auto abandoned = budget.wait(nullptr);
    EXPECT_EQ(budget.waiting(), 1u);
  }
  EXPECT_EQ(budget.waiting(), 0u);
  {
    auto granted_then_dropped = budget.wait(nullptr);
    held.reset();  // granted to the waiter, which goes away without taking it
  }
  // Succeeds only if the dropped waiter left both a free permit and a `waiting` count of zero.
  EXPECT_TRUE(budget.try_acquire());
  budget.add_received(10);
  ASSERT_TRUE(budget.resize(4));
  budget.add_received(5);
  // The total runs across the resize: 10 + 5.
  EXPECT_EQ(budget.received(), 15u);
}

}  // namespace
}  // namespace tervane_transfer
