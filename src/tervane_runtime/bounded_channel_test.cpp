#include "tervane_runtime/bounded_channel.hpp"

#include <atomic>
#include <future>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

using namespace std::chrono_literals;

TEST(BoundedChannel, TrySendTellsFullFromClosed) {
  BoundedChannel<int> channel(2);
  EXPECT_TRUE(channel.try_send(1));
  EXPECT_TRUE(channel.try_send(2));
  EXPECT_EQ(channel.try_send(3).error(), SendRefusal::Full);
  EXPECT_EQ(channel.try_recv(), 1);
  EXPECT_TRUE(channel.try_send(4));
  channel.close();
  EXPECT_EQ(channel.try_send(5).error(), SendRefusal::Closed);
  EXPECT_EQ(channel.recv(), 2);
  EXPECT_EQ(channel.recv(), 4);
  EXPECT_EQ(channel.recv(), std::nullopt);
  EXPECT_TRUE(channel.is_finished());
}

TEST(BoundedChannel, WaitingSendResumesWhenRoomAppearsAndGivesUpAtClose) {
  BoundedChannel<int> channel(1);
  ASSERT_TRUE(channel.try_send(1));
  auto second = std::async(std::launch::async, [&] { return channel.send(2); });
  EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
  EXPECT_EQ(channel.recv(), 1);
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
  std::optional<BoundedSender<int>> copy = first;
  first.reset();
  EXPECT_FALSE(channel->is_closed());
  EXPECT_TRUE(copy->try_send(7));
  copy.reset();
  EXPECT_TRUE(channel->is_closed());
  EXPECT_EQ(channel->recv(), 7);
  EXPECT_EQ(channel->recv(), std::nullopt);
}

}  // namespace
}  // namespace tervane_runtime
