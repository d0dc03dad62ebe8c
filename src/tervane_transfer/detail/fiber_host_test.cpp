#include "tervane_transfer/detail/fiber_host.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_transfer/detail/signal.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace tervane_transfer::detail {
namespace {

using namespace std::chrono_literals;

// Waits on `signal` the way the engine's loops do, until `done` holds.
template <class Done>
void wait_until(const Signal& signal, Done done) {
  for (;;) {
    const auto seen = signal.generation();
    if (done()) return;
    signal.wait(seen);
  }
}

TEST(FiberHost, FibersTakeTurnsWhileTheyWaitAndAllRunToTheirEnd) {
  // Each fiber waits for a flag another thread sets, in the reverse of their order, each once
  // the fiber let go before it has ended: a fiber that held the thread while waiting would stall
  // the rest for ever.
  constexpr int count = 6;
  std::vector<std::shared_ptr<Signal>> signals(count);
  std::vector<std::atomic<bool>> flags(count);
  for (auto& signal : signals) signal = std::make_shared<Signal>();
  std::vector<int> finished;
  std::atomic<int> ended{0};

  FiberHost host;
  for (int i = 0; i < count; ++i) {
    ASSERT_TRUE(host.spawn([&, i] {
      wait_until(*signals[i], [&] { return flags[i].load(); });
      finished.push_back(i);
      ++ended;
    }));
  }
  std::thread setter([&] {
    for (int i = count - 1; i >= 0; --i) {
      while (ended.load() < count - 1 - i) std::this_thread::sleep_for(1ms);
      flags[i] = true;
      signals[i]->notify();
    }
  });
  host.run();
  setter.join();
  EXPECT_EQ(finished, (std::vector<int>{5, 4, 3, 2, 1, 0}));
}

TEST(FiberHost, AFiberWakesAnotherOfItsHostAndDeadlinesEndWaits) {
  const auto signal = std::make_shared<Signal>();
  bool ready = false;
  std::vector<std::string> events;
  FiberHost host;
  ASSERT_TRUE(host.spawn([&] {
    wait_until(*signal, [&] { return ready; });
    events.emplace_back("woken");
  }));
  ASSERT_TRUE(host.spawn([&] {
    // Nothing moves this one's signal: only its deadline ends the wait.
    const auto quiet = std::make_shared<Signal>();
    const auto start = Signal::Clock::now();
    quiet->wait(quiet->generation(), start + 20ms);
    EXPECT_GE(Signal::Clock::now() - start, 20ms);
    events.emplace_back("timed out");
    ready = true;
    signal->notify();
  }));
  host.run();
  EXPECT_EQ(events, (std::vector<std::string>{"timed out", "woken"}));
}

TEST(FiberHost, ASignalWaitedOnFromTwoHostsWakesBoth) {
  // The signal keeps only the last host's bell; the other host must still notice the change.
  const auto signal = std::make_shared<Signal>();
  std::atomic<bool> go{false};
  std::atomic<int> woken{0};
  const auto hosted = [&] {
    FiberHost host;
    ASSERT_TRUE(host.spawn([&] {
      wait_until(*signal, [&] { return go.load(); });
      ++woken;
    }));
    host.run();
  };
  std::thread first(hosted);
  std::thread second(hosted);
  std::this_thread::sleep_for(20ms);
  go = true;
  signal->notify();
  first.join();
  second.join();
  EXPECT_EQ(woken.load(), 2);
}

TEST(FiberHost, AThreadOutsideAnyFiberWaitsAsBefore) {
  const auto signal = std::make_shared<Signal>();
  std::atomic<bool> go{false};
  std::thread notifier([&] {
    std::this_thread::sleep_for(5ms);
    go = true;
    signal->notify();
  });
  wait_until(*signal, [&] { return go.load(); });
  notifier.join();
  EXPECT_TRUE(go.load());
}

// A fiber's stack is given back clean: the frames it left from never returned, and under the
// address sanitizer their guard bytes stayed marked, so whatever was mapped at those addresses
// next (a font file, an allocator's pool) failed as a stack overflow when it was read.
TEST(FiberHost, AnEndedFibersStackLeavesNothingMarkedBehind) {
#if defined(__SANITIZE_ADDRESS__)
  std::uintptr_t inside = 0;
  {
    FiberHost host;
    ASSERT_TRUE(host.spawn([&] {
      volatile char local = 0;
      inside = reinterpret_cast<std::uintptr_t>(&local);
    }));
    host.run();
  }
  // The page of the fiber's frames and four below it, all inside its stack.
  const std::uintptr_t page = inside & ~std::uintptr_t{4095};
  EXPECT_EQ(__asan_region_is_poisoned(reinterpret_cast<void*>(page - 4 * 4096), 5 * 4096), nullptr);
#else
  GTEST_SKIP() << "only the address sanitizer marks stack frames";
#endif
}

}  // namespace
}  // namespace tervane_transfer::detail
