/*
 * Hands the fuzz target and its seed directory to the smoke runner and requires a result of at
 * least 5.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int schematic_model_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(SchematicModelFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz" / "schematic_model_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::schematic_model_fuzz, seeds, 300), 5u);
}
