/*
 * Runs the index reader's fuzz target over its seed files and expects run to return at least 2.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int index_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(IndexFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "worlds" / "schematic_assets" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::index_fuzz, seeds, 300), 2u);
}
