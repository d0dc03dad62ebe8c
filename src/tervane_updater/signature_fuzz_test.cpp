#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int signature_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(SignatureFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz" / "signature_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::signature_fuzz, seeds, 300), 4u);
}
