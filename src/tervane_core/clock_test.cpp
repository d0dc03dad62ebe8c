#include "tervane_core/clock.hpp"

#include <gtest/gtest.h>

namespace tervane_core {
namespace {

using std::chrono::system_clock;
using namespace std::chrono_literals;

TEST(Clock, WholeSecondsSinceTheEpochAndZeroBefore) {
  EXPECT_EQ(clock::seconds_since_epoch(system_clock::time_point(1'700'000'000s + 999ms)), 1'700'000'000u);
  EXPECT_EQ(clock::seconds_since_epoch(system_clock::time_point(0s)), 0u);
  EXPECT_EQ(clock::seconds_since_epoch(system_clock::time_point(-500ms)), 0u);
  EXPECT_EQ(clock::seconds_since_epoch(system_clock::time_point(-86400s * 365)), 0u);
  EXPECT_GT(clock::now(), 1'600'000'000u);
}

TEST(Clock, ManualClockStandsStillUntilMoved) {
  ManualClock manual(system_clock::time_point(-10s));
  const Clock& clock = manual;
  EXPECT_EQ(clock.now(), 0u);
  manual.advance(15s);
  EXPECT_EQ(clock.now(), 5u);
  manual.set(system_clock::time_point(42s));
  EXPECT_EQ(clock.now(), 42u);
}

}  // namespace
}  // namespace tervane_core
