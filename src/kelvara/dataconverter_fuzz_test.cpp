/*
 * Runs the dataconverter fuzz target through the smoke runner, passing its seed directory and 300,
 * and expects a result of at least 6.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int dataconverter_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(DataconverterFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(
                fuzz_targets::dataconverter_fuzz,
                tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz" / "dataconverter_fuzz", 300),
            6u);
}
