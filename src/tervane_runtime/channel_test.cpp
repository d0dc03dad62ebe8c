/*
 * Checks the channel from one thread, where order and contents can be compared exactly, and from
 * several, where scheduling decides who gets what and only the totals are fixed. The threaded
 * tests send, close the channel and then collect the receivers' futures; the close must come
 * before that, since without it some receivers would wait forever. Other tests steer the queue
 * through its internal paths, such as taking a batch when part of the vector was already read.
 */
#include "tervane_runtime/channel.hpp"

#include <algorithm>
#include <future>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

using namespace std::chrono_literals;

TEST(Channel, delivers_in_order_and_drains_after_close) {
  // A move-only message type: this compiles only if send, recv and try_recv move the message and
  // never copy it.
  Channel<std::unique_ptr<int>> channel;
  EXPECT_TRUE(channel.send(std::make_unique<int>(1)));
  EXPECT_TRUE(channel.send(std::make_unique<int>(2)));
  channel.close();
  EXPECT_FALSE(channel.send(std::make_unique<int>(3)));
  EXPECT_FALSE(channel.is_finished());
  EXPECT_EQ(**channel.recv(), 1);
  EXPECT_EQ(**channel.try_recv(), 2);
  EXPECT_EQ(channel.recv(), std::nullopt);
  EXPECT_TRUE(channel.is_finished());
}

TEST(Channel, close_wakes_every_blocked_receiver) {
  Channel<int> channel;
  std::vector<std::future<std::optional<int>>> receivers;
  for (int i = 0; i < 3; ++i) {
    receivers.push_back(std::async(std::launch::async, [&] { return channel.recv(); }));
  }
  // Whether a receiver is already asleep or not yet started, the outcome is the same: one takes
  // the 9 and the other two find the channel closed and empty.
  channel.send(9);
  channel.close();
  int values = 0;
  for (auto& r : receivers) {
    if (auto v = r.get()) {
      EXPECT_EQ(*v, 9);
      ++values;
    }
  }
  EXPECT_EQ(values, 1);
}

TEST(Channel, try_and_timed_receives_give_nothing_on_an_empty_open_channel) {
  Channel<int> channel;
  EXPECT_EQ(channel.try_recv(), std::nullopt);
  EXPECT_EQ(channel.recv_for(1ms), std::nullopt);
  EXPECT_FALSE(channel.is_closed());
  channel.send(4);
  EXPECT_EQ(channel.recv_for(1ms), 4);
}

TEST(Channel, many_senders_and_receivers_deliver_each_message_exactly_once) {
  Channel<int> channel;
  constexpr int kSenders = 4;
  constexpr int kPerSender = 1000;
  std::vector<std::future<std::vector<int>>> receivers;
  for (int r = 0; r < 3; ++r) {
    receivers.push_back(std::async(std::launch::async, [&] {
      std::vector<int> got;
      while (auto v = channel.recv()) got.push_back(*v);
      return got;
    }));
  }
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      // Sender s covers s * 1000 to s * 1000 + 999, so 0 to 3999 are each sent once and a lost or
      // repeated message shows after sorting.
      for (int i = 0; i < kPerSender; ++i) channel.send(s * kPerSender + i);
    });
  }
  // Joining before the close keeps any send from being refused.
  for (auto& s : senders) s.join();
  channel.close();
  std::vector<int> all;
  for (auto& r : receivers) {
    auto got = r.get();
    all.insert(all.end(), got.begin(), got.end());
  }
  std::sort(all.begin(), all.end());
  std::vector<int> expected(kSenders * kPerSender);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(all, expected);
}

TEST(Channel, batches_keep_their_order_among_single_messages_and_close_refuses_them) {
  Channel<int> channel;
  channel.send(1);
  std::vector<int> batch{2, 3, 4};
  EXPECT_TRUE(channel.send_all(batch));
  EXPECT_TRUE(batch.empty());
  channel.send(5);
  EXPECT_EQ(channel.recv(), 1);
  // The first slot was already read, so this moves out only the part from `head_` on instead of
  // swapping the whole vector.
  EXPECT_EQ(channel.try_recv_all(), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_TRUE(channel.try_recv_all().empty());
  EXPECT_TRUE(channel.recv_all_for(1ms).empty());

  channel.close();
  batch = {6, 7};
  EXPECT_FALSE(channel.send_all(batch));
  EXPECT_TRUE(batch.empty());
  EXPECT_TRUE(channel.recv_all().empty());
  EXPECT_TRUE(channel.is_finished());
}

// Taken slots are dropped while messages keep coming: order and size hold across it.
TEST(Channel, a_receiver_taking_one_at_a_time_behind_a_busy_sender_keeps_order) {
  Channel<int> channel;
  int next = 0;
  int expected = 0;
  // Each round sends 3 and takes 2, so the backlog grows by 1. In round 16 the 32nd message is
  // taken out of 48 slots, which meets both limits in pop: the 32 read slots are erased and 16
  // remain.
  for (int round = 0; round < 500; ++round) {
    channel.send(next++);
    std::vector<int> batch{next, next + 1};
    next += 2;
    EXPECT_TRUE(channel.send_all(batch));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(channel.try_recv(), expected++);
    ASSERT_EQ(channel.size(), static_cast<std::size_t>(next - expected));
  }
  for (int value : channel.try_recv_all()) EXPECT_EQ(value, expected++);
  EXPECT_EQ(expected, next);
  EXPECT_EQ(channel.size(), 0u);
}

// A batch is one wake-up for all of its messages; every waiting receiver must still get its
// chance, or a message could sit unread while a receiver sleeps.
TEST(Channel, a_batch_wakes_a_blocked_receiver_and_whole_batches_reach_receivers) {
  Channel<int> channel;
  std::vector<std::future<std::vector<int>>> receivers;
  for (int r = 0; r < 3; ++r) {
    receivers.push_back(std::async(std::launch::async, [&] {
      std::vector<int> got;
      for (auto taken = channel.recv_all(); !taken.empty(); taken = channel.recv_all())
        got.insert(got.end(), taken.begin(), taken.end());
      return got;
    }));
  }
  std::vector<int> sent;
  for (int b = 0; b < 200; ++b) {
    std::vector<int> batch;
    for (int i = 0; i < 5; ++i) batch.push_back(b * 5 + i);
    channel.send_all(batch);
  }
  channel.close();
  std::vector<int> all;
  for (auto& r : receivers) {
    auto got = r.get();
    // With one sender and messages taken in queue order, each receiver sees rising numbers, with
    // gaps where another receiver took some.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    all.insert(all.end(), got.begin(), got.end());
  }
  std::sort(all.begin(), all.end());
  std::vector<int> expected(1000);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(all, expected);
}

}  // namespace
}  // namespace tervane_runtime
