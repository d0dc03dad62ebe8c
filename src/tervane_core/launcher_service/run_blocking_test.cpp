/*
 * Checks how run_blocking reports success, a standard exception, a thrown value of another type
 * and a pool that has been shut down, with the first three run from several threads at once.
 */
#include "tervane_core/launcher_service/run_blocking.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tervane_core::launcher_service {
namespace {

// Failures come back in words; several callers at once (the sanitizer build watches the
// exception's hand-over between the job's thread and the caller's).
TEST(RunBlocking, AJobsFailureComesBackAsTextOnEveryCallingThread) {
  tervane_runtime::WorkerPool pool({.workers = 4});
  struct Case {
    std::function<void()> job;
    std::string message;  // empty: success
  };
  // The thrown 42 is not a std::exception and carries no text, so its message ends without a colon
  // and reason.
  const std::vector<Case> cases = {
      {[] {}, ""},
      {[] { throw std::runtime_error("the renderer broke"); }, "blocking job failed: the renderer broke"},
      {[] { throw 42; }, "blocking job failed"},
  };
  std::vector<std::thread> callers;
  // One counter per thread, sized before the threads start, so no lock is needed; 4 threads x 50
  // rounds x 3 cases make 600 calls.
  std::vector<int> wrong(4, 0);
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        for (const auto& c : cases) {
          const auto ran = run_blocking(pool, c.job);
          const std::string got = ran ? std::string() : ran.error().message();
          if (got != c.message) ++wrong[t];
        }
      }
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));

  // Shut down only after the callers are joined, or their jobs could be refused too.
  pool.shutdown();
  const auto refused = run_blocking(pool, [] {});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message().starts_with("blocking job failed: ")) << refused.error().message();
}

}  // namespace
}  // namespace tervane_core::launcher_service
