/*
 * Replays stored seed inputs through the status fuzz target in a normal test run, where a broken
 * invariant aborts.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int status_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(StatusFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "worlds" / "multiplayer" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::status_fuzz, seeds, 1000), 3u);
}
