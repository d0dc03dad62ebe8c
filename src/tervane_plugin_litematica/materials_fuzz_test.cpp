/*
 * Drives the materials fuzz target from an ordinary unit test, so a std::abort inside it fails
 * this test run.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int materials_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(MaterialsFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::materials_fuzz,
                                             tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz", 2000),
            2u);
}
