/*
 * Runs native_fuzz over its seed folder through the shared smoke runner and fails when the
 * returned count is below four.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int native_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(NativeFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds =
      tervane_testkit::fuzz_smoke::testdata_dir() / "minecraft" / "install" / "testdata" / "fuzz" / "native_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::native_fuzz, seeds, 40), 4u);
}
