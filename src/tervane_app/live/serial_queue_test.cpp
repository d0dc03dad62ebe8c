/*
 * Pushes 200 numbered jobs, one of which throws, and checks that the rest run in order without
 * overlap.
 */
#include "tervane_app/live/serial_queue.hpp"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <future>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_app::live {
namespace {

TEST(SerialQueue, RunsJobsOneAtATimeInTheOrderPushed) {
  // Four workers make an overlap possible, so its absence is the queue's doing.
  auto pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 4});
  SerialQueue queue(pool);
  std::mutex lock;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::promise<void> all_done;
  constexpr int count = 200;
  for (int i = 0; i < count; ++i) {
    queue.push([&, i] {
      if (running.fetch_add(1) != 0) overlapped = true;
      if (i == 3) {
        // The throw skips the decrement at the end, so it is done here.
        running.fetch_sub(1);
        throw std::runtime_error("dropped");  // the next job still runs
      }
      {
        std::lock_guard guard(lock);
        order.push_back(i);
      }
      running.fetch_sub(1);
      if (i == count - 1) all_done.set_value();
    });
  }
  all_done.get_future().wait();
  EXPECT_FALSE(overlapped);
  // 199 entries: all 200 jobs but number 3, which throws before it records itself.
  ASSERT_EQ(order.size(), static_cast<std::size_t>(count - 1));
  for (std::size_t k = 1; k < order.size(); ++k) EXPECT_LT(order[k - 1], order[k]);
}

}  // namespace
}  // namespace tervane_app::live
