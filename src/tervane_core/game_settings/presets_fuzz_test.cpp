/*
 * Runs the preset fuzz target over its seed directory as an ordinary unit test and requires a
 * result of at least 10.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int presets_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(PresetsFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "game_settings" / "testdata" / "fuzz" / "presets_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::presets_fuzz, seeds, 200), 10u);
}
