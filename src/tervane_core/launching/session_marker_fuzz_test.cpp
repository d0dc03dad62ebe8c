/*
 * Runs session_marker_fuzz over the seeds in launching/testdata/fuzz through the smoke runner and
 * expects it to return at least 6.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int session_marker_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(SessionMarkerFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "launching" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::session_marker_fuzz, seeds, 200), 6u);
}
