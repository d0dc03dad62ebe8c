/*
 * Runs the skin fuzz target over the fuzz test data with the smoke runner, expecting at least 3
 * back.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int skin_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(SkinFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::skin_fuzz,
                                             tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz", 300),
            3u);
}
