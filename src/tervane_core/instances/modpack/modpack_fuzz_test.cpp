/*
 * Runs the modpack fuzz target over its seed folder as an ordinary test.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
// Declared by hand, so it must match the definition.
int modpack_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ModpackFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "instances" / "modpack" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::modpack_fuzz, seeds, 1000), 2u);
}
