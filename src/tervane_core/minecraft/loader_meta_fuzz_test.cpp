/*
 * Smoke test that runs the loader metadata fuzz target over its seed folder; a failed check aborts
 * the process.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int loader_meta_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(LoaderMetaFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "minecraft" / "testdata" / "fuzz" / "loader_meta_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::loader_meta_fuzz, seeds, 300), 4u);
}
