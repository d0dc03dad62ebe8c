/*
 * Checks the semaphore's order of service, its timeouts, tickets and closing. Blocked callers run
 * through acquire_async on threads of their own, and wait_for_waiters holds the test until they
 * are queued, which fixes their arrival order without sleeping. Ticket wakes run on the thread
 * that gives the permits back, so their effects can be checked right after a release, while a
 * blocked caller's result comes through its future.
 */
#include "tervane_runtime/semaphore.hpp"

#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

using namespace std::chrono_literals;

// Spins until at least `n` requests are queued; there is no time limit, so it hangs if they never
// arrive.
void wait_for_waiters(const Semaphore& semaphore, std::size_t n) {
  while (semaphore.waiting() < n) std::this_thread::yield();
}

// A zero wait only polls: false may also mean that a caller already granted has not finished yet.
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
  // Forgetting does not give the permit back, so 3 free become 2 for good.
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
  // Now 2 are free and the big request takes both; releasing them later lets the small one take 1.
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
  // `patient` stays at the front and `held` keeps the only permit, so this request can only run
  // out of time.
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
  // Destroying the semaphore drops its reference to the shared state; `held` still has one, so the
  // release below has somewhere to return to.
  semaphore.reset();
  held->release();  // the permit outlives its semaphore
}

TEST(Semaphore, tickets_wait_in_the_same_queue_and_are_woken_when_granted) {
  Semaphore semaphore{1};
  auto held = semaphore.acquire();
  int first_woken = 0;
  int second_woken = 0;
  auto first = semaphore.enqueue([&] { ++first_woken; });
  auto blocked = acquire_async(semaphore, 1);
  wait_for_waiters(semaphore, 2);
  auto second = semaphore.enqueue([&] { ++second_woken; });
  EXPECT_FALSE(semaphore.granted(*first));
  EXPECT_EQ(semaphore.take(first), std::nullopt);

  // The queue is first, blocked, second. One permit travels through it: each release passes it to
  // the next request, so the free count is back at 0 until `left` is dropped.
  held->release();
  EXPECT_EQ(first_woken, 1);
  EXPECT_TRUE(semaphore.granted(*first));
  auto permit = semaphore.take(first);
  ASSERT_TRUE(permit);
  EXPECT_EQ(semaphore.take(first), std::nullopt) << "a ticket's permits are taken once";
  EXPECT_FALSE(ready(blocked));
  permit->release();
  blocked.get().release();  // the blocked caller was next, and gives its permit on to the second ticket
  EXPECT_EQ(second_woken, 1);
  {
    auto left = semaphore.leave(second);  // granted meanwhile: the permit comes back with it
    ASSERT_TRUE(left);
    EXPECT_EQ(semaphore.available(), 0u);
  }
  EXPECT_EQ(semaphore.available(), 1u);
}

TEST(Semaphore, a_ticket_that_leaves_lets_those_behind_through_and_free_permits_can_be_withdrawn) {
  Semaphore semaphore{2};
  auto held = semaphore.acquire(2);
  auto big = semaphore.enqueue([] {}, 2);
  bool small_woken = false;
  auto small = semaphore.enqueue([&] { small_woken = true; });
  held->release();
  EXPECT_TRUE(semaphore.granted(*big));
  // The unnamed Permit returns its 2 permits at the end of the statement; `small` is granted 1 of
  // them and 1 stays free.
  EXPECT_EQ(semaphore.leave(big)->count(), 2u);  // dropped at once: both permits return
  EXPECT_TRUE(small_woken);
  // This Permit is dropped at once too, which brings the free count back to 2.
  EXPECT_TRUE(semaphore.take(small));
  EXPECT_EQ(semaphore.available(), 2u);
  EXPECT_EQ(semaphore.withdraw_free(5), 2u);
  EXPECT_EQ(semaphore.available(), 0u);

  auto queued = semaphore.enqueue([] {});
  EXPECT_EQ(semaphore.leave(queued), std::nullopt);
  EXPECT_EQ(semaphore.waiting(), 0u);
  bool told = false;
  auto late = semaphore.enqueue([&] { told = true; });
  semaphore.close();
  EXPECT_TRUE(told) << "a close wakes ticket holders too";
  EXPECT_FALSE(semaphore.granted(*late));
}

}  // namespace
}  // namespace tervane_runtime
