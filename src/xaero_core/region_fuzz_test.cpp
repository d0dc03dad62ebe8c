/*
 * Runs the region fuzz target through the smoke runner on the testdata fuzz directory and requires
 * a result above 3.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int region_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(RegionFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GT(tervane_testkit::fuzz_smoke::run(fuzz_targets::region_fuzz,
                                             tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz", 1000),
            3u);
}
