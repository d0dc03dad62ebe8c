/*
 * Checks how a LaunchSession folds launch signals into a state, a progress number and the current
 * item. The phase shares are tested first, because the progress numbers expected later are built
 * from them. The table then starts a new session for each case, feeds it some earlier signals and
 * checks what one more signal does. The last tests cover the remembered phase of a failure and the
 * detail text a failure gives.
 */
#include "tervane_core/launching/session.hpp"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_core::launching {
namespace {

using Signal = LaunchSignal;

// Each phase must start where the one before it ends, so a gap or an overlap fails at the phase
// that causes it. The order of this list matters, since next is the running sum of the spans.
TEST(LaunchSession, PhaseSharesCoverTheWholeProgress) {
  std::uint32_t next = 0;
  for (auto phase : {LaunchPhase::Verifying, LaunchPhase::Libraries, LaunchPhase::Assets, LaunchPhase::Starting}) {
    EXPECT_EQ(share(phase).start, next);
    next += share(phase).span;
  }
  EXPECT_EQ(next, full_progress);
}

TEST(LaunchSession, FoldsSignals) {
  struct Case {
    std::string_view name;
    std::vector<Signal> before;
    Signal signal;
    bool changed;
    LaunchState state;
    std::uint32_t progress;
  };
  using State = LaunchState;
  const Signal libraries = Signal::Phase{LaunchPhase::Libraries};
  const Signal assets = Signal::Phase{LaunchPhase::Assets};
  // Libraries starts at 1000 and Assets at 4500, so Libraries spans 3500. Item 5 of 10 then gives
  // 1000 + 3500 * 5 / 10 = 2750, and 12 of 10 is held at 10 of 10, which gives 4500. A smaller
  // item still counts as a change although state and progress stay the same.
  const Case cases[] = {
      {"item inside a phase", {libraries}, Signal::Item{5, 10}, true, {State::Phase{LaunchPhase::Libraries}}, 2750},
      {"a smaller item keeps the progress",
       {libraries, Signal::Item{5, 10}},
       Signal::Item{3, 10},
       true,
       {State::Phase{LaunchPhase::Libraries}},
       2750},
      {"the same item twice",
       {libraries, Signal::Item{5, 10}},
       Signal::Item{5, 10},
       false,
       {State::Phase{LaunchPhase::Libraries}},
       2750},
      {"done above total counts as total",
       {libraries},
       Signal::Item{12, 10},
       true,
       {State::Phase{LaunchPhase::Libraries}},
       4500},
      {"an item of no total", {libraries}, Signal::Item{0, 0}, false, {State::Phase{LaunchPhase::Libraries}}, 1000},
      {"phases never go back", {assets}, libraries, false, {State::Phase{LaunchPhase::Assets}}, 4500},
      {"started", {assets}, Signal::Started{}, true, {State::Running{}}, 10000},
      {"exit before the start",
       {assets},
       Signal::Exited{1},
       true,
       {State::Failed{LaunchFailure::ExitedEarly{{}, 1}}},
       4500},
      {"stop after the start is ignored", {Signal::Started{}}, Signal::Stopped{}, false, {State::Running{}}, 10000},
      {"exit after the start", {Signal::Started{}}, Signal::Exited{}, true, {State::Exited{}}, 10000},
      {"stopped", {libraries}, Signal::Stopped{}, true, {State::Stopped{}}, 1000},
      {"nothing after a stop", {Signal::Stopped{}}, Signal::Started{}, false, {State::Stopped{}}, 0},
      {"nothing after a failure",
       {Signal::Failed{LaunchFailure::Reported{{}, "x"}}},
       Signal::Started{},
       false,
       {State::Failed{LaunchFailure::Reported{{}, "x"}}},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LaunchSession session;
    // The results of the earlier signals are dropped; only the last signal's result is compared.
    for (const auto& s : c.before) session.apply(s);
    EXPECT_EQ(session.apply(c.signal), c.changed);
    EXPECT_EQ(session.state, c.state);
    EXPECT_EQ(session.progress, c.progress);
  }
}

TEST(LaunchSession, FailureRemembersItsPhaseAndPhasesClearTheItem) {
  LaunchSession session;
  session.apply(Signal::Phase{LaunchPhase::Libraries});
  session.apply(Signal::Item{1, 4});
  ASSERT_TRUE(session.item);
  session.apply(Signal::Phase{LaunchPhase::Assets});
  EXPECT_FALSE(session.item);
  // The early exit comes while Assets is the current phase, so that phase is the one kept.
  EXPECT_TRUE(session.apply(Signal::Exited{1}));
  EXPECT_EQ(session.failed_phase, LaunchPhase::Assets);
}

TEST(LaunchFailure, TechnicalDetail) {
  EXPECT_EQ(LaunchFailure(LaunchFailure::Reported{{}, "boom"}).technical_detail(), "boom");
  // Without output lines there is no detail at all, rather than an empty text; with lines they are
  // joined by line breaks.
  EXPECT_EQ(LaunchFailure(LaunchFailure::ExitedEarly{{}, 1}).technical_detail(), std::nullopt);
  EXPECT_EQ(LaunchFailure(LaunchFailure::ExitedEarly{{"a", "b"}, 1}).technical_detail(), "a\nb");
}

}  // namespace
}  // namespace tervane_core::launching
