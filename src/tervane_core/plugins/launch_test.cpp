/*
 * Drives a plug-in host with recording observers and checks how launch events reach them: order,
 * launch number, the end made up for a dropped launch, and one observer blocking while others go
 * on. Events enter through the sender of `launch_events`, cross the pool's blocking threads and
 * end in each watcher's list, so the tests wait on `wait_for` before they judge a list. The
 * fixture keeps the pool and the promise that lets a blocked observer go.
 */
#include "tervane_core/plugins/launch.hpp"

#include <condition_variable>
#include <future>

#include <gtest/gtest.h>

#include "tervane_core/plugins/plugin_host.hpp"

namespace tervane_core::plugins {
namespace {

using namespace std::chrono_literals;
using tervane_plugin_api::launch::LaunchEvent;
using tervane_plugin_api::launch::LaunchObserver;

struct Seen {
  std::uint64_t launch = 0;
  LaunchEvent event;
};

// Records what it observes; `hold` makes the first event block until the test lets it go.
class Watcher final : public Plugin, public LaunchObserver {
 public:
  Watcher(std::string id, bool asks = true, std::shared_future<void> hold = {})
      : id_(std::move(id)), asks_(asks), hold_(std::move(hold)) {}
  Manifest manifest() const override {
    Manifest out;
    out.id = id_;
    out.enabled_by_default = true;
    if (asks_) out.permissions.push_back(Permission{Permission::LaunchEvents{}});
    return out;
  }
  const LaunchObserver* launch_observer() const override { return this; }
  PluginResult<> observe(HostContext& host, const LaunchEvent& event) const override {
    // A default-constructed future is not valid, so a watcher without `hold` passes straight on.
    // The wait comes before the lock, so `wait_for` can still read the list while the observer is
    // stuck.
    if (hold_.valid()) hold_.wait();
    std::lock_guard lock(mutex_);
    // Launch numbers start at 1, so a recorded 0 means the call carried none.
    seen_.push_back({host.launch_id().value_or(0), event});
    changed_.notify_all();
    return {};
  }
  // The events seen once `count` have arrived (or what there is after a generous wait).
  std::vector<Seen> wait_for(std::size_t count) const {
    std::unique_lock lock(mutex_);
    // After a timeout the shorter list is returned and the caller's size check fails instead of
    // the test hanging. A count of 0 holds at once, without a wait.
    changed_.wait_for(lock, 10s, [&] { return seen_.size() >= count; });
    return seen_;
  }

 private:
  std::string id_;
  bool asks_;
  std::shared_future<void> hold_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::vector<Seen> seen_;
};

LaunchEvent start(std::string name) { return LaunchEvent{LaunchEvent::Start{std::move(name), "1.20.1", "Fabric", {}}}; }
LaunchEvent end(std::uint64_t seconds, std::uint8_t outcome) { return LaunchEvent{LaunchEvent::End{seconds, outcome}}; }

class LaunchEvents : public ::testing::Test {
 protected:
  // The distributor and each observer's loop occupy a blocking thread for the whole launch, and
  // the calls need more on top: three asking observers already take four before any call runs.
  std::shared_ptr<tervane_runtime::WorkerPool> pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 16});
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool opened = false;
  void open() {
    // A second `set_value` would throw, and a test may call this before `TearDown` does.
    if (!opened) release.set_value();
    opened = true;
  }
  // Also runs when an ASSERT leaves the test early, so a held observer is let go before the
  // members are destroyed.
  void TearDown() override { open(); }

  std::shared_ptr<PluginHost> host_of(PluginHost::Plugins plugins) {
    auto host = PluginHost::make(std::move(plugins), {}, pool);
    host->set_call_timeout(5s);
    return host;
  }
};

TEST_F(LaunchEvents, EveryObserverSeesTheLaunchsEventsInOrderWithItsNumber) {
  auto first = std::make_shared<Watcher>("test.first");
  auto second = std::make_shared<Watcher>("test.second");
  auto silent = std::make_shared<Watcher>("test.silent", /*asks=*/false);
  auto host = host_of({first, second, silent});

  std::uint64_t number = 0;
  {
    auto events = host->launch_events();
    number = events.launch_id();
    // Sent before the distributor has run: still delivered, in order.
    events.send(start("Pack"));
    events.send(end(42, 0));
  }
  auto next = host->launch_events();
  // Holds because the counter is shared by the whole process and these tests run one after
  // another.
  EXPECT_EQ(next.launch_id(), number + 1);
  next.close();

  for (const auto& watcher : {first, second}) {
    const auto seen = watcher->wait_for(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].launch, number);
    EXPECT_EQ(seen[0].event, start("Pack"));
    EXPECT_EQ(seen[1].event, end(42, 0));  // no extra end is made up
  }
  EXPECT_TRUE(silent->wait_for(0).empty());
}

TEST_F(LaunchEvents, ALaunchDroppedWhileTheGameRunsStillEndsForEveryObserver) {
  auto watcher = std::make_shared<Watcher>("test.watch");
  auto host = host_of({watcher});
  auto clock = std::make_shared<std::atomic<Clock::rep>>(0);
  host->set_launch_clock([clock] { return Clock::time_point(Clock::duration(clock->load())); });
  {
    auto events = host->launch_events();
    events.send(start("Pack"));
    // The distributor stamps the start when it takes it; move the clock only after that.
    ASSERT_EQ(watcher->wait_for(1).size(), 1u);
    // Must precede the end of the scope: the closing stream makes the distributor read the clock,
    // and 90 s less the start's stamp of 0 gives `End{90, 3}`.
    clock->store(std::chrono::duration_cast<Clock::duration>(90s).count());
  }
  const auto seen = watcher->wait_for(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].event, end(90, 3));

  // A launch that failed before the spawn sends nothing at all.
  { auto events = host->launch_events(); }
  auto later = host->launch_events();
  later.send(end(1, 1));
  later.close();
  EXPECT_EQ(watcher->wait_for(3).back().event, end(1, 1));
  // Two events of the first launch, none of the empty one and one here; an end without a start
  // leaves nothing running, so no other is made up.
  EXPECT_EQ(watcher->wait_for(3).size(), 3u);
}

TEST_F(LaunchEvents, AStuckObserverIsStoppedWithoutDelayingTheOthers) {
  auto stuck = std::make_shared<Watcher>("test.stuck", true, released);
  auto prompt = std::make_shared<Watcher>("test.prompt");
  auto off = std::make_shared<Watcher>("test.off");
  auto host = host_of({stuck, prompt, off});
  // This one asks for launch events too, so only its disabled state can account for its empty
  // list.
  host->set_state("test.off", PluginState{false, {}});
  (void)host->registry();
  host->set_call_timeout(200ms);
  {
    auto events = host->launch_events();
    events.send(start("A"));
    events.send(end(5, 0));
  }
  // Each observer has its own queue and loop, so these two arrive while the first call to the
  // stuck one still blocks.
  EXPECT_EQ(prompt->wait_for(2).size(), 2u);
  // The stuck one is abandoned at its deadline and skips the later event.
  for (int i = 0; i < 200 && host->plugin_by_id("test.stuck")->status.kind != PluginStatus::Kind::Failed; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(host->plugin_by_id("test.stuck")->status.failure, "plugin call timed out");
  open();
  // Once released, the abandoned call may still record its first event; the second was never
  // handed over.
  EXPECT_LE(stuck->wait_for(1).size(), 1u);
  EXPECT_TRUE(off->wait_for(0).empty());
}

}  // namespace
}  // namespace tervane_core::plugins
