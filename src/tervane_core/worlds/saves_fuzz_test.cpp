/*
 * Runs the saves fuzz target over its seed folder as an ordinary unit test, where a broken rule
 * aborts the process.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int saves_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(SavesFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "worlds" / "testdata" / "fuzz" / "saves_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::saves_fuzz, seeds, 200), 8u);
}
