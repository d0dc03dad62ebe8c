/*
 * Runs the options fuzz target over a folder of seed inputs as an ordinary test; a broken check
 * aborts it.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int options_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(OptionsFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "game_settings" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::options_fuzz, seeds, 150), 9u);
}
