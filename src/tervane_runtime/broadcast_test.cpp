/*
 * Follows broadcast receivers through subscribing, falling behind, closing and concurrent sending,
 * judging each step by the kind of result they get. Each receiver reads from its own position in
 * shared state, so one can lag or close without disturbing another. Where a reader runs on its own
 * thread, the outcome is the same whether it blocks before or after the event meant to wake it.
 */
#include "tervane_runtime/broadcast.hpp"

#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

using namespace std::chrono_literals;
using Kind = BroadcastResult<int>::Kind;

TEST(Broadcast, receivers_get_every_message_sent_after_they_subscribed) {
  Broadcast<int> channel{8};
  EXPECT_EQ(channel.send(0), 0u);  // nobody listens: dropped
  auto a = channel.subscribe();
  EXPECT_EQ(channel.send(1), 1u);
  auto b = channel.subscribe();
  EXPECT_EQ(channel.send(2), 2u);

  EXPECT_EQ(*a.recv(), 1);
  EXPECT_EQ(*a.recv(), 2);
  EXPECT_EQ(*b.recv(), 2);
  EXPECT_TRUE(a.try_recv().empty());
  EXPECT_TRUE(b.try_recv().empty());
}

TEST(Broadcast, a_lagging_receiver_learns_how_many_it_lost_and_goes_on_with_the_oldest_kept) {
  Broadcast<int> channel{4};
  auto slow = channel.subscribe();
  auto fast = channel.subscribe();
  for (int i = 0; i < 10; ++i) {
    channel.send(i);
    EXPECT_EQ(*fast.recv(), i);
  }
  // After ten sends the oldest message kept is 10 - 4 = 6. `slow` still stands at 0, so it lost 6;
  // the report carries no message and moves it to 6.
  auto lost = slow.recv();
  ASSERT_EQ(lost.kind(), Kind::Lagged);
  EXPECT_EQ(lost.skipped(), 6u);
  for (int i = 6; i < 10; ++i) EXPECT_EQ(*slow.recv(), i);
  EXPECT_TRUE(slow.try_recv().empty());

  channel.send(10);
  EXPECT_EQ(*slow.try_recv(), 10);
}

TEST(Broadcast, closing_lets_receivers_drain_then_reports_closed) {
  Broadcast<std::string> channel{4};
  auto rx = channel.subscribe();
  channel.send("last");
  channel.close();
  // The receiver is still live, but a closed broadcast drops the message and counts nobody.
  EXPECT_EQ(channel.send("late"), 0u);
  EXPECT_EQ(*rx.recv(), "last");
  EXPECT_TRUE(rx.recv().closed());
  EXPECT_TRUE(rx.try_recv().closed());
}

TEST(Broadcast, destroying_the_broadcast_closes_it) {
  std::optional<Broadcast<int>> channel(std::in_place, 2);
  auto rx = channel->subscribe();
  channel->send(1);
  // The receiver shares ownership of the stored messages, so 1 outlives the broadcast object.
  channel.reset();
  EXPECT_EQ(*rx.recv(), 1);
  EXPECT_TRUE(rx.recv().closed());
}

TEST(Broadcast, a_blocked_receiver_wakes_on_send_and_on_close) {
  Broadcast<int> channel{2};
  auto rx = channel.subscribe();
  std::promise<void> waiting;
  auto reader = std::async(std::launch::async, [&] {
    waiting.set_value();
    auto first = rx.recv();
    auto second = rx.recv();
    return std::make_pair(first.has_value() ? *first : -1, second.closed());
  });
  // This shows only that the reader has started, not that it is blocked. Should both the send and
  // the close come first, unread messages are still given before Closed.
  waiting.get_future().wait();
  channel.send(42);
  channel.close();
  EXPECT_EQ(reader.get(), std::make_pair(42, true));
}

TEST(Broadcast, recv_for_gives_empty_when_nothing_arrives_in_time) {
  Broadcast<int> channel{2};
  auto rx = channel.subscribe();
  EXPECT_TRUE(rx.recv_for(1ms).empty());
  channel.send(3);
  EXPECT_EQ(*rx.recv_for(1ms), 3);
}

TEST(Broadcast, closing_a_receiver_stops_its_reader_and_its_count) {
  Broadcast<int> channel{2};
  auto rx = channel.subscribe();
  auto other = channel.subscribe();
  EXPECT_EQ(channel.receiver_count(), 2u);
  std::promise<void> waiting;
  auto reader = std::async(std::launch::async, [&] {
    waiting.set_value();
    return rx.recv().closed();
  });
  waiting.get_future().wait();
  // If the reader has not reached `recv` yet, it finds its receiver already closed and returns
  // Closed without waiting.
  rx.close();
  EXPECT_TRUE(reader.get());
  EXPECT_EQ(channel.receiver_count(), 1u);
  EXPECT_EQ(channel.send(1), 1u);
  EXPECT_TRUE(rx.try_recv().closed());
  { auto moved = std::move(other); }
  // The move emptied `other`, and the end of the inner scope closed the receiver it had been moved
  // into.
  EXPECT_EQ(channel.receiver_count(), 0u);
}

TEST(Broadcast, resubscribe_starts_at_the_next_message) {
  Broadcast<int> channel{4};
  auto rx = channel.subscribe();
  channel.send(1);
  // Starts at the broadcast's position, not that of `rx`, so 1 is skipped here although `rx` has
  // yet to read it.
  auto again = rx.resubscribe();
  channel.send(2);
  EXPECT_EQ(*again.recv(), 2);
  EXPECT_EQ(*rx.recv(), 1);
}

TEST(Broadcast, concurrent_senders_lose_nothing_for_a_keeping_up_receiver) {
  // The 2000 messages fit within 4096, so nothing is overwritten even though reading starts after
  // all the sends.
  Broadcast<int> channel{4096};
  auto rx = channel.subscribe();
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&, t] {
      // The thousands name the sender and the rest its message: 3499 is message 499 of sender 3.
      for (int i = 0; i < 500; ++i) channel.send(t * 1000 + i);
    });
  }
  for (auto& s : senders) s.join();
  // Without the close, the reading loop would block after the last message.
  channel.close();
  // Starting at -1 lets each sender's message 0 pass the strict comparison.
  std::vector<int> last(4, -1);
  int count = 0;
  for (auto r = rx.recv(); !r.closed(); r = rx.recv()) {
    ASSERT_TRUE(r.has_value());
    const int sender = *r / 1000;
    EXPECT_GT(*r % 1000, last[sender]);  // each sender's order is kept
    last[sender] = *r % 1000;
    ++count;
  }
  EXPECT_EQ(count, 2000);
}

}  // namespace
}  // namespace tervane_runtime
