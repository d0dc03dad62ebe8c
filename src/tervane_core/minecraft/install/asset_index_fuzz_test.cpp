/*
 * Runs the asset catalogue fuzz target as a unit test; its hand-written declaration must match the
 * target's definition.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int asset_index_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(AssetIndexFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "minecraft" / "install" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::asset_index_fuzz, seeds, 300), 2u);
}
