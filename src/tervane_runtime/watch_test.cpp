/*
 * Exercises `Watch` from single-threaded publishing up to concurrent delivery. The early tests pin
 * down which calls raise the version, the middle ones how blocked and timed waiters end, and the
 * later ones how callbacks are delivered and unsubscribed. Where threads must meet at a given
 * point, promises order them, so the expected results do not hang on scheduling.
 */
#include "tervane_runtime/watch.hpp"

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_runtime {
namespace {

using namespace std::chrono_literals;

TEST(Watch, set_always_publishes_and_set_if_changed_only_on_difference) {
  Watch<int> watch{7};
  EXPECT_EQ(watch.version(), 0u);
  EXPECT_TRUE(watch.set(7));
  EXPECT_EQ(watch.version(), 1u);
  EXPECT_FALSE(watch.set_if_changed(7));
  EXPECT_EQ(watch.version(), 1u);
  EXPECT_TRUE(watch.set_if_changed(8));
  // Version 2 comes from `set(7)` and the change to 8; the declined `set_if_changed(7)` added
  // nothing.
  EXPECT_EQ(watch.snapshot(), std::make_pair(8, Watch<int>::Version{2}));
}

TEST(Watch, modify_publishes_unless_the_change_declines) {
  Watch<std::vector<int>> watch;
  EXPECT_TRUE(watch.modify([](std::vector<int>& v) { v.push_back(1); }));
  // The vector is {1} here, so the function returns false and the version stays at 1.
  EXPECT_FALSE(watch.modify([](std::vector<int>& v) { return !v.empty() && v.back() == 2; }));
  EXPECT_TRUE(watch.modify([](std::vector<int>& v) {
    v.push_back(2);
    return true;
  }));
  EXPECT_EQ(watch.get(), (std::vector<int>{1, 2}));
  EXPECT_EQ(watch.version(), 2u);
}

TEST(Watch, wait_changed_returns_at_once_for_an_unseen_version_and_wakes_on_publication) {
  Watch<int> watch{0};
  watch.set(1);
  EXPECT_EQ(watch.wait_changed(0), 1u);

  std::promise<void> waiting;
  auto waiter = std::async(std::launch::async, [&] {
    waiting.set_value();
    return watch.wait_changed(1);
  });
  // This shows only that the waiter's thread has started, not that it is blocked. The result is 2
  // either way, because the wait checks the version under the lock before sleeping.
  waiting.get_future().wait();
  watch.set(2);
  EXPECT_EQ(waiter.get(), 2u);
}

TEST(Watch, close_wakes_waiters_and_refuses_publication) {
  Watch<std::string> watch{"a"};
  std::promise<void> waiting;
  auto waiter = std::async(std::launch::async, [&] {
    waiting.set_value();
    return watch.wait_changed(0);
  });
  waiting.get_future().wait();
  watch.close();
  EXPECT_EQ(waiter.get(), std::nullopt);
  EXPECT_FALSE(watch.set("b"));
  EXPECT_EQ(watch.get(), "a");
  EXPECT_TRUE(watch.is_closed());
}

TEST(Watch, a_version_published_before_close_is_still_reported) {
  Watch<int> watch{0};
  watch.set(1);
  watch.close();
  // The wait compares versions before it reports closure, so a reader still at 0 learns of version
  // 1; only a reader already at 1 gets nothing.
  EXPECT_EQ(watch.wait_changed(0), 1u);
  EXPECT_EQ(watch.wait_changed(1), std::nullopt);
}

TEST(Watch, timed_waits_give_nothing_when_time_runs_out) {
  Watch<int> watch{0};
  EXPECT_EQ(watch.wait_changed_for(0, 1ms), std::nullopt);
  EXPECT_EQ(watch.wait_match_for([](int v) { return v > 0; }, 1ms), std::nullopt);
  watch.set(5);
  EXPECT_EQ(watch.wait_changed_for(0, 1ms), 1u);
}

TEST(Watch, wait_match_waits_for_a_matching_value) {
  Watch<int> watch{0};
  auto waiter = std::async(std::launch::async, [&] { return watch.wait_match([](int v) { return v >= 3; }); });
  // The waiter may start late or miss 1 and 2, but 3 is the last value set and stays in place, so
  // it is found in any case.
  for (int i = 1; i <= 3; ++i) watch.set(i);
  EXPECT_EQ(waiter.get(), 3);
  watch.close();
  EXPECT_EQ(watch.wait_match([](int v) { return v > 10; }), std::nullopt);
}

TEST(Watch, subscribers_hear_later_publications_until_their_subscription_ends) {
  Watch<int> watch{0};
  std::vector<std::pair<int, Watch<int>::Version>> heard;
  auto sub = watch.subscribe([&](const int& v, Watch<int>::Version version) { heard.emplace_back(v, version); });
  watch.set(1);
  watch.set_if_changed(1);
  watch.set(2);
  sub.reset();
  watch.set(3);
  // The repeated 1 published nothing, so 2 arrives as version 2; the 3 came after the subscription
  // ended.
  EXPECT_EQ(heard, (std::vector<std::pair<int, Watch<int>::Version>>{{1, 1}, {2, 2}}));
}

TEST(Watch, a_callback_may_end_its_own_subscription_and_publish_again) {
  Watch<int> watch{0};
  std::vector<int> first;
  std::vector<int> second;
  // Declared before it is assigned so that the callback can capture it by reference and reset it.
  Subscription one;
  one = watch.subscribe([&](const int& v, Watch<int>::Version) {
    first.push_back(v);
    one.reset();
  });
  auto two = watch.subscribe([&](const int& v, Watch<int>::Version) {
    second.push_back(v);
    if (v < 3) watch.set(v + 1);  // re-entrant: delivered after this call returns
  });
  // The whole chain runs inside this call: the nested `set(2)` and `set(3)` return without
  // delivering, and the outer delivery loop picks up each value in turn. `first` hears only 1
  // because its subscription ended during that round.
  watch.set(1);
  EXPECT_EQ(first, std::vector<int>{1});
  EXPECT_EQ(second, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(watch.get(), 3);
}

TEST(Watch, a_subscription_may_outlive_its_watch) {
  Subscription sub;
  {
    Watch<int> watch{0};
    sub = watch.subscribe([](const int&, Watch<int>::Version) {});
  }
  // The watch's state is gone by now; the handle holds only a weak pointer to it, so the
  // cancellation finds nothing to do.
  sub.reset();
  EXPECT_FALSE(sub.active());
}

TEST(Watch, ending_a_subscription_waits_for_its_running_callback) {
  Watch<int> watch{0};
  std::promise<void> entered;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<bool> reset_returned{false};
  std::atomic<bool> returned_early{false};
  auto sub = watch.subscribe([&](const int&, Watch<int>::Version) {
    entered.set_value();
    released.wait();
    std::this_thread::sleep_for(2ms);  // give a faulty reset the chance to return
    returned_early = reset_returned.load();
  });
  auto setter = std::async(std::launch::async, [&] { watch.set(1); });
  // Waits until the callback is running, and so holding the delivery lock, before the reset
  // starts; otherwise the reset could finish before the callback was ever entered.
  entered.get_future().wait();
  auto resetter = std::async(std::launch::async, [&] {
    sub.reset();
    reset_returned = true;
  });
  // Must come before `resetter.get()`: the reset waits for the callback, which waits for this
  // promise, so the other order would deadlock.
  release.set_value();
  resetter.get();
  setter.get();
  EXPECT_FALSE(returned_early.load());
}

TEST(Watch, concurrent_publications_reach_callbacks_in_growing_version_order) {
  Watch<int> watch{0};
  std::vector<Watch<int>::Version> versions;  // written by one callback at a time
  auto sub = watch.subscribe([&](const int&, Watch<int>::Version version) { versions.push_back(version); });
  std::vector<std::thread> setters;
  for (int t = 0; t < 4; ++t) {
    setters.emplace_back([&] {
      for (int i = 0; i < 500; ++i) watch.modify([](int& v) { ++v; });
    });
  }
  for (auto& t : setters) t.join();
  ASSERT_FALSE(versions.empty());
  // Versions must grow but may skip numbers, since publications made during a callback are folded
  // into the next call.
  for (std::size_t i = 1; i < versions.size(); ++i) EXPECT_LT(versions[i - 1], versions[i]);
  EXPECT_EQ(versions.back(), 2000u);  // every setter returns only after its value or a newer one was heard
  // Four threads with 500 increments each give 2000; `modify` runs under the lock, so no increment
  // is lost.
  EXPECT_EQ(watch.get(), 2000);
}

}  // namespace
}  // namespace tervane_runtime
