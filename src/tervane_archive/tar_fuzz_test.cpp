/*
 * Runs `tar_fuzz` under gtest from its seed folder, and fails if the runner returns less than 4.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int tar_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(TarFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(
      tervane_testkit::fuzz_smoke::run(
          fuzz_targets::tar_fuzz, tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz" / "tar_fuzz", 150),
      4u);
}
