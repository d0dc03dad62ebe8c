/*
 * Runs the screenshots fuzz target through the smoke runner on its seed folder and fails if the
 * returned count is below 13.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int screenshots_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ScreenshotsFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "worlds" / "testdata" / "fuzz" / "screenshots_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::screenshots_fuzz, seeds, 60), 13u);
}
