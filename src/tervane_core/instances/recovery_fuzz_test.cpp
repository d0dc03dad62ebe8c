/*
 * Runs the recovery fuzz target over its seed folder as an ordinary GoogleTest case, expecting a
 * result of at least nine.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int recovery_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(RecoveryFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "instances" / "testdata" / "fuzz" / "recovery_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::recovery_fuzz, seeds, 200), 9u);
}
