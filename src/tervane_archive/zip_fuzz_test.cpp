/*
 * Passes the zip fuzz target and the testdata fuzz folder to the smoke runner, whose result must
 * reach 4.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int zip_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ZipFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::zip_fuzz,
                                             tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz", 1000),
            4u);
}
