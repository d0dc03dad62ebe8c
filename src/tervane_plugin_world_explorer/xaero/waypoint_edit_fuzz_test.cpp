/*
 * Runs the waypoint edit fuzz target as an ordinary test over its seed files and mutations of
 * them; a failed check aborts.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int waypoint_edit_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(WaypointEditFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(
      tervane_testkit::fuzz_smoke::run(
          fuzz_targets::waypoint_edit_fuzz,
          tervane_testkit::fuzz_smoke::testdata_dir() / "xaero" / "testdata" / "fuzz" / "waypoint_edit_fuzz", 2000),
      3u);
}
