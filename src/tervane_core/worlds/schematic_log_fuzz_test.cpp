/*
 * Drives the schematic log fuzz target from its seed folder as a GoogleTest case; a broken check
 * there aborts instead of failing an expectation.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
// Repeats the target's signature by hand, so a parameter list that differs from the definition
// shows up only at link time.
int schematic_log_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(SchematicLogFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "worlds" / "testdata" / "fuzz" / "schematic_log_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::schematic_log_fuzz, seeds, 100), 8u);
}
