#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

TEST(ManifestFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(seeds, 300), 2u);
}
