/*
 * Runs the Java home fuzz target over the seeds in its testdata folder and expects at least 6
 * back.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int java_home_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(JavaHomeFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "java" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::java_home_fuzz, seeds, 200), 6u);
}
