#include "tervane_ui/home/launching.hpp"

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::home::launching {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace launching_test {
namespace {

using namespace std::chrono_literals;
using namespace presentation;

TEST(LaunchingFigures, SegmentsCounterAndMinutes) {
  const struct {
    std::uint32_t progress;
    int filled;
  } segments[] = {{0, 0}, {417, 1}, {5'000, 12}, {10'000, 24}, {20'000, 24}};
  for (const auto& c : segments) EXPECT_EQ(filled_segments(c.progress), c.filled) << c.progress;

  LaunchSession session;
  EXPECT_EQ(counter(session), std::nullopt);
  session.apply(LaunchSignal::Item{3, 20});
  EXPECT_EQ(counter(session), "3 / 20");

  const Instant start{};
  EXPECT_EQ(playing_minutes(start, start + 59s), 0);
  EXPECT_EQ(playing_minutes(start, start + 61s), 1);
  EXPECT_EQ(playing_minutes(start, start + 2h), 120);
  EXPECT_EQ(playing_minutes(start + 10s, start), 0);  // a clock behind the start reads zero
  const auto caption = [&](std::int64_t minutes) {
    return i18n::current_loader().format("home-playing-caption", {{"minutes", minutes}});
  };
  EXPECT_EQ(playing_caption(start, start + 59s), caption(0));
  EXPECT_NE(caption(0), caption(1));
  EXPECT_EQ(playing_caption(start, start + 2h), caption(120));
}

TEST(LaunchingView, FailureInTheAssetsPhaseMarksTheEarlierPhasesDone) {
  testing::test_app();
  runtime::ManualTimers timers;
  LaunchSession session;
  session.apply(LaunchSignal::Phase{LaunchPhase::Assets});
  session.apply(LaunchSignal::Failed{LaunchFailure::Reported{}});
  LaunchingView view({session, {.name = "G", .meta = {}, .game = "g", .scene = 0}},
                     {.handler = {}, .hover = {}, .text = {0, 0, 1, 1}, .timers = &timers, .now = {}});
  const auto texts = view.phase_texts();
  EXPECT_EQ(texts[0], "\u2713 " + phase_label(LaunchPhase::Verifying));
  EXPECT_EQ(texts[1], "\u2713 " + phase_label(LaunchPhase::Libraries));
  EXPECT_EQ(texts[2], phase_label(LaunchPhase::Assets));
  EXPECT_EQ(texts[3], phase_label(LaunchPhase::Starting));
  EXPECT_EQ(phase_marks(LaunchPhase::Assets),
            (std::array{PhaseMark::Done, PhaseMark::Done, PhaseMark::Current, PhaseMark::Later}));
}

TEST(LaunchingView, PanelWidensOnceAndTheNextSegmentBlinks) {
  testing::test_app();
  runtime::ManualTimers timers;
  LaunchSession session;
  LaunchingView view({session, {.name = "G", .meta = {}, .game = "g", .scene = 0}},
                     {.handler = {}, .hover = {}, .text = {0, 0, 1, 1}, .timers = &timers, .now = {}});
  EXPECT_EQ(view.morph(), 0.0f);
  EXPECT_EQ(view.counter_text(), std::nullopt);
  EXPECT_EQ(view.bar().filled(), 0);
  EXPECT_TRUE(view.bar().next_lit());
  timers.advance(360ms);  // past the first half of the blink
  EXPECT_FALSE(view.bar().next_lit());
  EXPECT_EQ(view.morph(), 1.0f);
  timers.advance(350ms);
  EXPECT_TRUE(view.bar().next_lit());

  session.apply(LaunchSignal::Phase{LaunchPhase::Libraries});
  session.apply(LaunchSignal::Item{3, 20});
  view.apply(session);
  EXPECT_EQ(view.counter_text(), "3 / 20");
  EXPECT_EQ(view.bar().filled(), filled_segments(session.progress));
  EXPECT_EQ(view.morph(), 1.0f);  // a new session does not replay the morph
}

}  // namespace
}  // namespace launching_test
}  // namespace tervane_ui::home::launching
