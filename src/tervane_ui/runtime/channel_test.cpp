/*
 * Runs the channel and the long-job runner with a Qt application present. The channel tests turn
 * the event loop by hand with `processEvents`, since a posted wake-up is served only there. The
 * loops that wait for another thread have a time limit.
 */
#include "tervane_ui/runtime/channel.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_ui/runtime/long_jobs.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::runtime {
namespace {

TEST(UiChannel, AMillionMessagesWakeTheUiThreadAtMostOncePerDrainedBatch) {
  testing::test_app();
  auto channel = Channel<int>::make();
  constexpr int count = 1'000'000;
  // Starts before `receive`, so part of the burst may already be queued when delivery begins.
  std::jthread producer([channel] {
    for (int i = 0; i < count; ++i) channel->send(i);
    channel->close();
  });
  int received = 0;
  bool in_order = true;
  bool ended = false;
  channel->receive(
      [&](int message) {
        in_order = in_order && message == received;
        ++received;
      },
      [&] { ended = true; });
  QElapsedTimer clock;
  clock.start();
  while (!ended && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(ended);
  EXPECT_EQ(received, count);
  EXPECT_TRUE(in_order);
  // One wake-up per empty-to-non-empty change and one for the close; the first batch may be
  // taken by `receive` itself, before its wake-up arrives.
  EXPECT_LE(channel->wakes(), channel->batches() + 2);
  // Fewer batches than messages proves that messages were taken together.
  EXPECT_LT(channel->batches(), static_cast<std::uint64_t>(count));
  EXPECT_FALSE(channel->send(1));
}

TEST(UiChannel, MessagesSentBeforeReceivingWaitAndTheEndComesOnce) {
  testing::test_app();
  auto channel = Channel<int>::make();
  channel->send(1);
  channel->send(2);
  // The second send found the queue non-empty and relied on the wake-up of the first.
  EXPECT_EQ(channel->wakes(), 1u);
  channel->close();
  std::vector<int> got;
  int ends = 0;
  channel->receive([&](int m) { got.push_back(m); }, [&] { ++ends; });
  // `receive` has already delivered everything. The wake-ups of the first send and of the close
  // arrive now and must neither deliver nor end again.
  QCoreApplication::processEvents();
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  EXPECT_EQ(ends, 1);
}

TEST(UiChannel, AMessageSentWhileAHandlerRunsANestedEventLoopIsStillDelivered) {
  testing::test_app();
  auto channel = Channel<int>::make();
  std::vector<int> got;
  int ends = 0;
  channel->send(1);
  channel->receive(
      [&](int m) {
        got.push_back(m);
        if (m != 1) return;
        // As a modal dialog opened from a handler does: its event loop serves this wake-up.
        channel->send(2);
        // The nested drain finds the outer one still running and only marks `missed_`; the outer
        // loop then goes round again and takes 2.
        QCoreApplication::processEvents();
      },
      [&] { ++ends; });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  // Shows that delivery still works after the nested turn.
  channel->send(3);
  channel->close();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ends, 1);
}

TEST(LongJobs, EachJobRunsOnAThreadOfItsOwnBesideTheOthers) {
  testing::test_app();
  LongJobs jobs;
  std::atomic<bool> release{false};
  auto first = jobs.spawn([&] {
    while (!release) std::this_thread::yield();
    return std::this_thread::get_id();
  });
  // A second job starts while the first still waits.
  auto second = jobs.spawn([] { return std::this_thread::get_id(); });
  QElapsedTimer clock;
  clock.start();
  while (!second.finished() && clock.elapsed() < 5000) std::this_thread::yield();
  ASSERT_TRUE(second.finished());
  // The finished job no longer counts; only the first, still waiting, does.
  EXPECT_EQ(jobs.running(), 1u);
  release = true;
  while (!first.finished() && clock.elapsed() < 10000) std::this_thread::yield();
  ASSERT_TRUE(first.finished());
  // The first thread was still alive while the second ran, so their ids cannot be the same one
  // reused.
  EXPECT_NE(*first.take(), *second.take());
  EXPECT_EQ(jobs.running(), 0u);
}

}  // namespace
}  // namespace tervane_ui::runtime
