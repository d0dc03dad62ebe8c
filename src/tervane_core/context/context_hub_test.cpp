/*
 * Drives the hub through its public handles and checks session order, which calls publish, how a
 * receiver catches up, and how subscriptions and the hub itself end. Versions are not looked at
 * directly: `has_changed` and the counters show whether something was published. Only the shutdown
 * case needs a second thread, because its receiver may block.
 */
#include "tervane_core/context/context_hub.hpp"

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace tervane_core::context {
namespace {

std::vector<std::pair<std::string, SessionState>> entries(const Context& c) {
  std::vector<std::pair<std::string, SessionState>> out;
  for (const auto& s : c.sessions) out.emplace_back(s.instance_id, s.state);
  return out;
}

TEST(ContextHub, starts_from_its_initial_values_with_no_sessions_and_zero_counters) {
  ContextHub hub("pack", std::nullopt);
  EXPECT_EQ(hub.get(), (Context{{}, "pack", std::nullopt, 0, 0, 0, 0}));
}

TEST(ContextHub, orders_sessions_by_latest_start) {
  ContextHub hub(std::nullopt, std::nullopt);
  hub.session("x", SessionState::Starting);
  hub.session("y", SessionState::Starting);
  // `Playing` updates the entry where it stands, so "x" stays ahead of "y"; only the new
  // `Starting` below moves it to the end.
  hub.session("x", SessionState::Playing);
  using P = std::pair<std::string, SessionState>;
  EXPECT_EQ(entries(hub.get()), (std::vector<P>{{"x", SessionState::Playing}, {"y", SessionState::Starting}}));
  hub.session("x", SessionState::Starting);
  EXPECT_EQ(entries(hub.get()), (std::vector<P>{{"y", SessionState::Starting}, {"x", SessionState::Starting}}));
  hub.session("y", SessionState::Gone);
  EXPECT_EQ(entries(hub.get()), (std::vector<P>{{"x", SessionState::Starting}}));
}

TEST(ContextHub, wakes_only_on_a_real_session_change) {
  ContextHub hub(std::nullopt, std::nullopt);
  // Unlike `Gone`, `Ended` for an unknown game does add an entry. That gives the checks below a
  // game that is listed but not active.
  hub.session("x", SessionState::Ended);
  auto receiver = hub.subscribe();
  hub.session("x", SessionState::Ended);
  hub.session("missing", SessionState::Gone);
  EXPECT_FALSE(receiver.has_changed());
  EXPECT_FALSE(hub.get().any_active());
  EXPECT_FALSE(hub.get().is_active("x"));
  hub.session("x", SessionState::Gone);
  EXPECT_TRUE(receiver.has_changed());
  EXPECT_TRUE(hub.get().sessions.empty());
}

TEST(ContextHub, a_busy_receiver_is_woken_once_and_reads_the_newest_value) {
  ContextHub hub(std::nullopt, std::nullopt);
  hub.bump(RevisionKind::Library);
  auto receiver = hub.subscribe();  // the change above counts as seen
  EXPECT_FALSE(receiver.has_changed());
  hub.bump(RevisionKind::JavaRuntimes);
  hub.bump(RevisionKind::JavaRuntimes);
  hub.bump(RevisionKind::Library);
  // Does not wait, as the three bumps are already published. The library counter reads 2 because
  // it includes the bump made before subscribing.
  ASSERT_TRUE(receiver.changed());
  auto seen = receiver.borrow_and_mark();
  EXPECT_EQ(seen.java_revision, 2u);
  EXPECT_EQ(seen.library_revision, 2u);
  EXPECT_FALSE(receiver.has_changed());
}

TEST(ContextHub, a_subscriber_may_end_its_own_subscription_and_sees_no_call_after_the_end) {
  ContextHub hub(std::nullopt, std::nullopt);
  std::promise<void> first;
  int calls = 0;
  // Declared before the callback is registered, since the callback captures it by reference to end
  // itself.
  tervane_runtime::Subscription subscription;
  subscription = hub.on_change([&](const Context&) {
    ++calls;
    subscription.reset();
    // A promise can be set only once, so a second call would throw here as well as raise `calls`.
    first.set_value();
  });
  hub.bump(RevisionKind::Library);
  first.get_future().wait();
  hub.bump(RevisionKind::Library);
  EXPECT_EQ(calls, 1);
}

TEST(ContextHub, receivers_learn_when_the_last_hub_handle_goes) {
  std::optional<ContextHub> hub(std::in_place, std::nullopt, std::nullopt);
  auto receiver = hub->subscribe();
  // The hub may go before or after the receiver starts waiting; both orders must give false, as
  // nothing newer than the subscribed value was published.
  std::thread drop([&] { hub.reset(); });
  EXPECT_FALSE(receiver.changed());
  drop.join();
}

TEST(ContextHub, reports_games_that_started_and_stopped_between_snapshots) {
  Context before{{{"a", SessionState::Playing}, {"b", SessionState::Starting}}, {}, {}, 0, 0, 0, 0};
  Context now{
      {{"b", SessionState::Ended}, {"c", SessionState::Starting}, {"a", SessionState::Playing}}, {}, {}, 0, 0, 0, 0};
  // "a" is active in both snapshots and so in neither result; "b" is still listed in `now`, but as
  // ended, which counts as stopped.
  EXPECT_EQ(started_between(&before, now), std::vector<std::string>{"c"});
  EXPECT_EQ(stopped_between(&before, now), std::vector<std::string>{"b"});
  EXPECT_EQ(started_between(nullptr, now), (std::vector<std::string>{"c", "a"}));
  EXPECT_TRUE(stopped_between(nullptr, now).empty());
}

}  // namespace
}  // namespace tervane_core::context
