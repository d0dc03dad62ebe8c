#include "tervane_ui/home/presentation.hpp"

#include <gtest/gtest.h>

namespace tervane_ui::home::presentation {
namespace {

using tervane_core::launching::LaunchProblem;
using tervane_core::launching::LaunchState;
using namespace std::chrono_literals;

const Subject subject{.name = "Vanilla", .meta = "1.21 · Vanilla · Never played", .game = "g1", .scene = 2};
const Instant now = Instant{} + 90s;

LaunchSession running_at(LaunchPhase phase) {
  LaunchSession session;
  session.apply(LaunchSignal::Phase{phase});
  return session;
}

LaunchFailure reported() { return LaunchFailure::Reported{.problem = std::nullopt, .detail = "broken"}; }

TEST(HomePresentation, BeginLaunchStartsFromContinueAndFailedOnly) {
  const HomePresentation launching{Launching{{}, subject}};
  EXPECT_EQ(HomePresentation::begin_launch({Continue{subject}}), launching);
  EXPECT_EQ(HomePresentation::begin_launch({Failed{BadExit{1}, LaunchPhase::Starting, subject}}), launching);
  for (const HomePresentation& same : {HomePresentation{Loading{}}, HomePresentation{Idle{}}, HomePresentation{NoGame{}},
                                       HomePresentation{Launching{running_at(LaunchPhase::Assets), subject}},
                                       HomePresentation{Playing{subject, now}}}) {
    EXPECT_EQ(HomePresentation::begin_launch(same), same);
  }
}

TEST(HomePresentation, EveryStateAnswersEverySignal) {
  const LaunchSignal phase = LaunchSignal::Phase{LaunchPhase::Assets};
  const LaunchSignal item = LaunchSignal::Item{3, 20};
  const LaunchSignal started = LaunchSignal::Started{};
  const LaunchSignal exit0 = LaunchSignal::Exited{0};
  const LaunchSignal exit1 = LaunchSignal::Exited{1};
  const LaunchSignal no_code = LaunchSignal::Exited{std::nullopt};
  const LaunchSignal failed = LaunchSignal::Failed{reported()};
  const LaunchSignal stopped = LaunchSignal::Stopped{};

  const HomePresentation launching{Launching{running_at(LaunchPhase::Libraries), subject}};
  const HomePresentation playing{Playing{subject, Instant{} + 5s}};
  const HomePresentation shown{Continue{subject}};
  LaunchSession in_assets = running_at(LaunchPhase::Libraries);
  in_assets.apply(phase);
  LaunchSession counted = running_at(LaunchPhase::Libraries);
  counted.apply(item);

  const struct {
    HomePresentation from;
    LaunchSignal signal;
    HomePresentation to;
  } cases[] = {
      {launching, phase, {Launching{in_assets, subject}}},
      {launching, item, {Launching{counted, subject}}},
      {launching, started, {Playing{subject, now}}},
      {launching, failed, {Failed{reported(), LaunchPhase::Libraries, subject}}},
      {launching, exit1, {Failed{LaunchFailure::ExitedEarly{{}, 1}, LaunchPhase::Libraries, subject}}},
      {launching, stopped, shown},
      {playing, exit0, shown},
      {playing, exit1, {Failed{BadExit{1}, LaunchPhase::Starting, subject}}},
      {playing, no_code, {Failed{BadExit{std::nullopt}, LaunchPhase::Starting, subject}}},
      {playing, stopped, shown},
      {playing, item, playing},
      {playing, started, playing},
      {playing, failed, playing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HomePresentation::on_launch_signal(c.from, c.signal, now), c.to)
        << c.from.index() << " with signal " << c.signal.value.index();
  }
  // The states without a launch drop every signal.
  for (const HomePresentation& still :
       {HomePresentation{Loading{}}, HomePresentation{Idle{}}, HomePresentation{NoGame{}}, shown,
        HomePresentation{Failed{BadExit{1}, LaunchPhase::Starting, subject}}}) {
    for (const LaunchSignal& signal : {phase, item, started, exit0, exit1, failed, stopped}) {
      EXPECT_EQ(HomePresentation::on_launch_signal(still, signal, now), still) << still.index();
    }
  }
}

TEST(HomePresentation, FailureInTheAssetsPhaseKeepsThatPhase) {
  HomePresentation home{Launching{running_at(LaunchPhase::Assets), subject}};
  home = HomePresentation::on_launch_signal(std::move(home), LaunchSignal::Failed{reported()}, now);
  ASSERT_TRUE(std::holds_alternative<Failed>(home.state));
  EXPECT_EQ(std::get<Failed>(home.state).phase, LaunchPhase::Assets);
}

TEST(AttentionRow, EqualOnlyWithTheSameActionPayloadAndLabel) {
  const AttentionRow base{.game = "g",
                          .game_name = "Game",
                          .title = "Java",
                          .help = "Install it",
                          .action = AttentionAction{{.kind = 2, .java_major = 21}, "Install"},
                          .more = 1};
  EXPECT_EQ(base, base);
  auto other_payload = base;
  other_payload.action->action.java_major = 17;
  auto other_label = base;
  other_label.action->label = "Get";
  auto no_action = base;
  no_action.action.reset();
  auto more = base;
  more.more = 2;
  for (const auto& differs : {other_payload, other_label, no_action, more}) EXPECT_FALSE(base == differs);
  auto both_bare = no_action;
  EXPECT_EQ(no_action, both_bare);
}

}  // namespace
}  // namespace tervane_ui::home::presentation
