#include "tervane_runtime/semaphore.hpp"

#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

using namespace std::chrono_literals;

void wait_for_waiters(const Semaphore& semaphore, std::size_t n) {
  while (semaphore.waiting() < n) std::this_thread::yield();
}

bool ready(const std::future<Semaphore::Permit>& f) { return f.wait_for(0s) == std::future_status::ready; }

std::future<Semaphore::Permit> acquire_async(Semaphore& semaphore, std::size_t count) {
  return std::async(std::launch::async, [&semaphore, count] { return std::move(*semaphore.acquire(count)); });
}

TEST(Semaphore, permits_return_when_dropped_and_can_be_forgotten) {
  Semaphore semaphore{3};
  {
    auto two = semaphore.acquire(2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->count(), 2u);
    EXPECT_EQ(semaphore.available(), 1u);
    EXPECT_EQ(semaphore.try_acquire(2), std::unexpected(AcquireError::WouldBlock));
  }
  EXPECT_EQ(semaphore.available(), 3u);
  semaphore.try_acquire()->forget();
  EXPECT_EQ(semaphore.available(), 2u);
}

TEST(Semaphore, serves_waiters_in_arrival_order_without_overtaking) {
  Semaphore semaphore{1};
  auto held = semaphore.acquire();
  auto big = acquire_async(semaphore, 2);
  wait_for_waiters(semaphore, 1);
  auto small = acquire_async(semaphore, 1);
  wait_for_waiters(semaphore, 2);
  EXPECT_EQ(semaphore.try_acquire(), std::unexpected(AcquireError::WouldBlock));

  semaphore.add_permits(1);  // one free, but the first in line needs two
  EXPECT_FALSE(ready(small));
  held->release();
  auto big_permit = big.get();
  EXPECT_FALSE(ready(small));
  big_permit.release();
  EXPECT_EQ(small.get().count(), 1u);
}

TEST(Semaphore, a_waiter_that_gives_up_lets_those_behind_it_through) {
  Semaphore semaphore{1};
  auto held = semaphore.acquire();
  auto patient = acquire_async(semaphore, 1);
  wait_for_waiters(semaphore, 1);
  EXPECT_EQ(semaphore.acquire_for(1ms, 1), std::unexpected(AcquireError::TimedOut));

  Semaphore other{1};
  auto other_held = other.acquire();
  auto impatient = std::async(std::launch::async, [&] { return other.acquire_for(20ms, 2); });
  wait_for_waiters(other, 1);
  auto behind = acquire_async(other, 1);
  // Normally both wait now; on a slow machine the first may already have given up.
  while (other.waiting() < 2 && impatient.wait_for(0s) != std::future_status::ready) std::this_thread::yield();
  other.add_permits(1);  // one free, held back for the front waiter until it gives up
  EXPECT_EQ(impatient.get(), std::unexpected(AcquireError::TimedOut));
  EXPECT_EQ(behind.get().count(), 1u);

  held->release();
  EXPECT_EQ(patient.get().count(), 1u);
}

TEST(Semaphore, close_wakes_waiters_and_refuses_requests_while_permits_held_stay_valid) {
  auto semaphore = std::make_unique<Semaphore>(1);
  auto held = semaphore->acquire();
  auto waiter = std::async(std::launch::async, [&] { return semaphore->acquire().error(); });
  wait_for_waiters(*semaphore, 1);
  semaphore->close();
  EXPECT_EQ(waiter.get(), AcquireError::Closed);
  EXPECT_EQ(semaphore->try_acquire(), std::unexpected(AcquireError::Closed));
  semaphore.reset();
  held->release();  // the permit outlives its semaphore
}

}  // namespace
}  // namespace tervane_runtime
