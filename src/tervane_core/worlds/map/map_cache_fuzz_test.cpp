/*
 * Runs the map cache fuzz target through the smoke runner on the stored seeds and expects at least
 * 16 back.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int map_cache_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(MapCacheFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "worlds" / "map" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::map_cache_fuzz, seeds, 25), 16u);
}
