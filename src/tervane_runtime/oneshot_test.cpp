/*
 * Checks how the two ends of a one-shot tell each other about a value, a dropped peer and a
 * timeout. Moving an end into a local in an inner block destroys it at the closing brace, which is
 * how the tests drop it early; the moved-from end then holds no state.
 */
#include "tervane_runtime/oneshot.hpp"

#include <future>
#include <string>

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

using namespace std::chrono_literals;

TEST(OneShot, hands_over_one_value) {
  auto [tx, rx] = oneshot<std::string>();
  EXPECT_EQ(rx.try_recv(), std::unexpected(OneShotError::Empty));
  EXPECT_FALSE(tx.is_closed());
  EXPECT_TRUE(tx.send("answer"));
  EXPECT_EQ(rx.recv(), "answer");
  // The value was taken and the sender is spent, so nothing more can come: Closed, not Empty as
  // before the send.
  EXPECT_EQ(rx.try_recv(), std::unexpected(OneShotError::Closed));
  EXPECT_FALSE(tx.send("again"));  // the sender is spent
}

TEST(OneShot, a_sender_dropped_unsent_wakes_the_receiver_with_nothing) {
  auto [tx, rx] = oneshot<int>();
  std::promise<void> waiting;
  auto reader = std::async(std::launch::async, [&rx = rx, &waiting] {
    // Shows only that the thread has started. The drop may come before or during recv;
    // `sender_gone` stays set, so both give nothing.
    waiting.set_value();
    return rx.recv();
  });
  waiting.get_future().wait();
  { auto dropped = std::move(tx); }
  EXPECT_EQ(reader.get(), std::nullopt);
}

TEST(OneShot, the_sender_learns_the_receiver_is_gone) {
  auto [tx, rx] = oneshot<int>();
  { auto dropped = std::move(rx); }
  EXPECT_TRUE(tx.is_closed());
  EXPECT_FALSE(tx.send(1));
}

TEST(OneShot, recv_for_tells_a_timeout_from_a_dropped_sender) {
  auto [tx, rx] = oneshot<int>();
  EXPECT_EQ(rx.recv_for(1ms), std::unexpected(OneShotError::Empty));
  auto sender = std::async(std::launch::async, [tx = std::move(tx)]() mutable { tx.send(5); });
  EXPECT_EQ(rx.recv_for(5s), 5);
  sender.get();

  auto [tx2, rx2] = oneshot<int>();
  { auto dropped = std::move(tx2); }
  EXPECT_EQ(rx2.recv_for(1ms), std::unexpected(OneShotError::Closed));
}

TEST(OneShot, on_ready_wakes_once_for_a_value_or_a_dropped_sender_but_never_after_the_receiver_left) {
  int woken = 0;
  auto [tx, rx] = oneshot<int>();
  rx.on_ready([&] { ++woken; });
  EXPECT_EQ(woken, 0);
  tx.send(3);
  EXPECT_EQ(woken, 1);
  // Leaves the value in place for the try_recv below.
  rx.on_ready([&] { ++woken; });  // already there: at once
  EXPECT_EQ(woken, 2);
  EXPECT_EQ(rx.try_recv(), 3);

  auto [tx2, rx2] = oneshot<int>();
  rx2.on_ready([&] { ++woken; });
  { auto dropped = std::move(tx2); }
  EXPECT_EQ(woken, 3);

  auto [tx3, rx3] = oneshot<int>();
  rx3.on_ready([&] { ++woken; });
  { auto gone = std::move(rx3); }
  // The receiver cleared its callback when it was dropped, so the refused send wakes nobody.
  EXPECT_FALSE(tx3.send(1));
  EXPECT_EQ(woken, 3);
}

}  // namespace
}  // namespace tervane_runtime
