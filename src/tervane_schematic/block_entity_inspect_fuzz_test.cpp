/*
 * Runs the inspector's fuzz target on its stored seeds as an ordinary test; a failed check there
 * aborts the whole test process.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int block_entity_inspect_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(BlockEntityInspectFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz" / "block_entity_inspect_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::block_entity_inspect_fuzz, seeds, 1000), 6u);
}
