/*
 * Drives a separately linked fuzz target from a normal unit test, with its seeds taken from the
 * test data folder.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int game_files_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(GameFilesFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "diagnostics" / "testdata" / "fuzz" / "game_files_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::game_files_fuzz, seeds, 300), 5u);
}
