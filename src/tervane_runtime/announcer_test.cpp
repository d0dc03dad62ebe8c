/*
 * Drives an announcer whose announcements call back into the producer or throw, and records in
 * `heard` what ran and in which order. Everything happens on the test's own thread, so the
 * expected order is exact.
 */
#include "tervane_runtime/announcer.hpp"

#include <mutex>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

TEST(Announcer, runs_posts_in_order_outside_the_producer_lock_and_lets_listeners_post_again) {
  std::mutex producer;
  Announcer announcer;
  std::vector<int> heard;
  bool lock_free_while_announcing = true;
  auto change = [&](int value, auto&& self) -> void {
    {
      std::lock_guard lock(producer);
      announcer.post([&, value, self] {
        // Once the flag is false, `&&` skips `try_lock`, so the unlock below releases only a lock
        // taken here.
        lock_free_while_announcing = lock_free_while_announcing && producer.try_lock();
        if (lock_free_while_announcing) producer.unlock();
        heard.push_back(value);
        // A listener that changes the producer again: its announcement comes after this one.
        if (value == 1) self(2, self);
      });
    }
    // Called from within the listener, this drain finds the outer one running and returns, leaving
    // 2 to it.
    announcer.drain();
  };
  change(1, change);
  change(3, change);
  EXPECT_TRUE(lock_free_while_announcing);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));
}

TEST(Announcer, a_throwing_announcement_does_not_stop_later_ones) {
  Announcer announcer;
  std::vector<int> heard;
  announcer.post([] { throw std::runtime_error("listener failed"); });
  announcer.post([&] { heard.push_back(1); });
  EXPECT_THROW(announcer.drain(), std::runtime_error);
  // The throw left 1 queued, so 2 lands behind it.
  announcer.post([&] { heard.push_back(2); });
  announcer.drain();
  EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace tervane_runtime
