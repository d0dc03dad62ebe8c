/*
 * Calls the fuzz target as an ordinary test through the smoke runner, whose result must be at
 * least three; a failed check aborts the process.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int xaero_map_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(XaeroMapFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(
                fuzz_targets::xaero_map_fuzz,
                tervane_testkit::fuzz_smoke::testdata_dir() / "xaero" / "testdata" / "fuzz" / "xaero_map_fuzz", 2000),
            3u);
}
