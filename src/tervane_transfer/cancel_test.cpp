#include "tervane_transfer/cancel.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_transfer/testing/eventually.hpp"

namespace tervane_transfer {
namespace {

using namespace std::chrono_literals;
using testing::eventually;

TEST(CancellationToken, copies_share_flags_and_waits_end_on_the_other_thread) {
  CancellationToken token;
  EXPECT_FALSE(token.is_cancelled());
  EXPECT_FALSE(token.is_paused());
  std::atomic<bool> woke{false};
  std::thread waiter([copy = token, &woke] {
    copy.wait_cancelled();
    woke = true;
  });
  EXPECT_FALSE(woke);
  token.cancel();
  waiter.join();
  EXPECT_TRUE(woke);
  token.cancel();  // again: harmless
  EXPECT_TRUE(CancellationToken(token).is_cancelled());
}

TEST(CancellationToken, cancel_wakes_a_resumed_wait_and_leaves_paused_set) {
  CancellationToken token;
  token.pause();
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = token.wait_resumed() ? 1 : 0; });
  token.cancel();
  waiter.join();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(token.is_paused());
  token.wait_paused();  // completes at once: cancelled
}

TEST(CancellationToken, resume_before_the_wait_means_not_paused) {
  CancellationToken token;
  token.pause();
  token.resume();
  token.resume();
  std::atomic<bool> paused{false};
  std::thread waiter([&] {
    token.wait_for(CancellationToken::Flag::Paused, true);
    paused = true;
  });
  EXPECT_FALSE(token.wait_resumed());
  EXPECT_FALSE(paused);
  token.pause();
  waiter.join();
  EXPECT_TRUE(paused);
}

TEST(CancellationToken, sleep_ends_early_on_cancel_or_pause) {
  CancellationToken token;
  EXPECT_EQ(token.sleep_for(1ms), CancellationToken::Sleep::Elapsed);
  std::thread pauser([&] { token.pause(); });
  EXPECT_EQ(token.sleep_for(60s), CancellationToken::Sleep::Paused);
  pauser.join();
  token.resume();
  std::thread canceller([&] { token.cancel(); });
  EXPECT_EQ(token.sleep_for(60s), CancellationToken::Sleep::Cancelled);
  canceller.join();
}

TEST(CancellationToken, on_change_calls_back_until_the_subscription_ends) {
  CancellationToken token;
  std::atomic<int> calls{0};
  {
    auto subscription = token.on_change([&] { ++calls; });
    token.pause();
    token.resume();
    token.cancel();
  }
  token.pause();
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace tervane_transfer
