#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int manifest_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ManifestFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::manifest_fuzz, seeds, 300), 2u);
}
