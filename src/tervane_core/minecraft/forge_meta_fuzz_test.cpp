/*
 * Runs the Forge and NeoForge version-list fuzz target as a unit test; its hand-written
 * declaration must match the target's definition.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int forge_meta_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ForgeMetaFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "minecraft" / "testdata" / "fuzz" / "forge_meta_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::forge_meta_fuzz, seeds, 300), 4u);
}
