/*
 * Takes a bounded channel through being full, closed, drained and abandoned by either end. The
 * single-threaded tests pin exact results; the threaded ones block real senders and receivers and
 * check that they are released. Short waits give those threads time to block, but a thread that
 * arrives late gets the same answer, because a closed channel refuses or reports its end at once.
 */
#include "tervane_runtime/bounded_channel.hpp"

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

using namespace std::chrono_literals;

TEST(BoundedChannel, TrySendTellsFullFromClosed) {
  BoundedChannel<int> channel(2);
  EXPECT_TRUE(channel.try_send(1));
  EXPECT_TRUE(channel.try_send(2));
  auto refused = channel.try_send(3);
  ASSERT_FALSE(refused);
  // Compares the reason alone, through the `operator==` of `Refused`; the returned message is
  // checked separately.
  EXPECT_EQ(refused.error(), SendRefusal::Full);
  EXPECT_EQ(refused.error().value, 3);
  EXPECT_EQ(channel.try_recv(), 1);
  // Receiving 1 freed one of the two places, so the queue is now 2, 4 and stays readable after the
  // close.
  EXPECT_TRUE(channel.try_send(4));
  channel.close();
  auto late = channel.try_send(5);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), SendRefusal::Closed);
  EXPECT_EQ(late.error().value, 5);
  EXPECT_EQ(channel.recv(), 2);
  EXPECT_EQ(channel.recv(), 4);
  EXPECT_EQ(channel.recv(), std::nullopt);
  EXPECT_TRUE(channel.is_finished());
}

TEST(BoundedChannel, WaitingSendResumesWhenRoomAppearsAndGivesUpAtClose) {
  BoundedChannel<int> channel(1);
  ASSERT_TRUE(channel.try_send(1));
  auto second = std::async(std::launch::async, [&] { return channel.send(2); });
  // The only place holds 1, so this send must still be waiting; the receive below makes its room.
  EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
  EXPECT_EQ(channel.recv(), 1);
  // Waiting for the result ensures that 2 is queued, so the third send meets a full channel and
  // only the close can end it.
  EXPECT_TRUE(second.get());
  auto third = std::async(std::launch::async, [&] { return channel.send(3); });
  channel.close();
  EXPECT_FALSE(third.get());
  EXPECT_EQ(channel.recv(), 2);
  EXPECT_EQ(channel.recv(), std::nullopt);
}

TEST(BoundedChannel, WakerRunsForTheFirstMessageOfABatchAndAtClose) {
  BoundedChannel<int> channel(8);
  std::atomic<int> wakes = 0;
  channel.try_send(1);
  channel.on_ready([&] { ++wakes; });  // a message already waits
  EXPECT_EQ(wakes, 1);
  channel.try_send(2);
  EXPECT_EQ(wakes, 1);
  // Emptying the queue makes the next message the first of a new batch: 2 arrived behind 1 and
  // woke nobody, while 3 will.
  while (channel.try_recv()) {
  }
  channel.try_send(3);
  EXPECT_EQ(wakes, 2);
  channel.close();
  EXPECT_EQ(wakes, 3);
}

TEST(BoundedSender, TheLastCopyClosesTheChannel) {
  auto channel = std::make_shared<BoundedChannel<int>>(4);
  std::optional<BoundedSender<int>> first(std::in_place, channel);
  // Both senders share one hold, so resetting `first` alone leaves the channel open.
  std::optional<BoundedSender<int>> copy = first;
  first.reset();
  EXPECT_FALSE(channel->is_closed());
  EXPECT_TRUE(copy->try_send(7));
  copy.reset();
  EXPECT_TRUE(channel->is_closed());
  EXPECT_EQ(channel->recv(), 7);
  EXPECT_EQ(channel->recv(), std::nullopt);
}

TEST(BoundedChannel, TrySendHandsAMoveOnlyValueBack) {
  BoundedChannel<std::unique_ptr<int>> channel(1);
  ASSERT_TRUE(channel.try_send(std::make_unique<int>(1)));
  auto refused = channel.try_send(std::make_unique<int>(2));
  ASSERT_FALSE(refused);
  // The pointer was moved into the call, so the refusal is now the sole owner of 2; a null here
  // ends the test before the dereference.
  ASSERT_NE(refused.error().value, nullptr);
  EXPECT_EQ(*refused.error().value, 2);
}

// Each way the channel can end wakes everyone waiting on it: a sender blocked on a full channel
// and a receiver blocked on an empty one.
TEST(BoundedChannel, EveryEndingWakesEveryWaiter) {
  enum class Ending { LastSenderGoes, ReceiverGoes, Close };
  struct Case {
    const char* name;
    Ending ending;
    bool sender_waits;  // else a receiver waits
  };
  // The last sender's departure is paired only with waiting receivers: a blocked sender holds a
  // copy of its own, which would keep the channel open.
  const std::vector<Case> cases{
      {"receiver gone frees a sender", Ending::ReceiverGoes, true},
      {"close frees a sender", Ending::Close, true},
      {"last sender gone frees a receiver", Ending::LastSenderGoes, false},
      {"close frees a receiver", Ending::Close, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [sender, receiver] = bounded<std::string>(1);
    // The move leaves `sender` without a hold, so resetting `tx` can drop the last one. The
    // optionals let each end go at a chosen moment.
    std::optional<BoundedSender<std::string>> tx(std::move(sender));
    std::optional<BoundedReceiver<std::string>> rx(std::move(receiver));
    // Keeps the channel itself alive for the waiters and the final check after either end has
    // gone.
    auto channel = tx->channel();
    std::vector<std::thread> waiters;
    waiters.reserve(3);
    std::atomic<int> woken = 0;
    if (c.sender_waits) {
      ASSERT_TRUE(tx->try_send("fills it"));
      for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&, copy = *tx] {
          if (!copy.send("blocked")) ++woken;
        });
      }
    } else {
      for (int i = 0; i < 3; ++i) {
        // Receives straight from the channel, so these threads add no sender hold and `tx` remains
        // the last sender.
        waiters.emplace_back([&] {
          if (!channel->recv()) ++woken;
        });
      }
    }
    std::this_thread::sleep_for(20ms);
    switch (c.ending) {
      case Ending::LastSenderGoes: tx.reset(); break;
      case Ending::ReceiverGoes: rx.reset(); break;
      case Ending::Close: channel->close(); break;
    }
    // A waiter that was never woken would hang here, so returning from the joins is part of the
    // check.
    for (auto& waiter : waiters) waiter.join();
    EXPECT_EQ(woken, 3);
    EXPECT_TRUE(channel->is_closed());
  }
}

TEST(BoundedChannel, ManySendersAndOneReceiverLoseNothing) {
  auto [first_sender, receiver] = bounded<int>(2);
  std::optional<BoundedSender<int>> sender(std::move(first_sender));
  constexpr int senders = 4;
  constexpr int each = 200;
  {
    std::vector<std::thread> threads;
    threads.reserve(senders);
    for (int s = 0; s < senders; ++s) {
      threads.emplace_back([copy = *sender, s] {
        for (int i = 0; i < each; ++i) {
          // Even numbers wait for room and odd ones retry, so both ways of sending compete for the
          // two places.
          if (i % 2 == 0) {
            ASSERT_TRUE(copy.send(s * each + i));
          } else {
            int value = s * each + i;
            while (true) {
              auto sent = copy.try_send(value);
              if (sent) break;
              // Closed is impossible here, since this worker's own copy keeps the channel open.
              ASSERT_EQ(sent.error(), SendRefusal::Full);
              value = sent.error().value;
              std::this_thread::yield();
            }
          }
        }
      });
    }
    sender.reset();  // only the workers' copies keep it open
    long long sum = 0;
    int count = 0;
    // Must run before the joins: with room for only two messages, the workers would otherwise
    // block forever. It ends when the last worker's copy is gone and the queue is empty.
    while (auto value = receiver.recv()) {
      sum += *value;
      ++count;
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(count, senders * each);
    // The values s * 200 + i cover 0 to 799 once each, so the sum is 800 * 799 / 2 = 319600; a
    // lost or repeated message would upset the count or the sum.
    EXPECT_EQ(sum, static_cast<long long>(senders * each) * (senders * each - 1) / 2);
  }
}

}  // namespace
}  // namespace tervane_runtime
