/*
 * Runs the fuzz target over the seed folder as an ordinary test and expects a count of at least 6.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int discord_ipc_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(DiscordIpcFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "plugins" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::discord_ipc_fuzz, seeds, 100), 6u);
}
