#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

TEST(ZipFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz", 1000),
            4u);
}
