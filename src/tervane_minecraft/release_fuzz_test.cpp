/*
 * Hands the release fuzz target and a testdata folder to the smoke runner and expects a result of
 * at least 4.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int release_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ReleaseFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "testdata";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::release_fuzz, seeds, 100), 4u);
}
