#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int skin_profile_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(SkinProfileFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "appearance" / "skin" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::skin_profile_fuzz, seeds, 300), 6u);
}
