/*
 * Runs the launcher profile fuzz target on its seed folder as an ordinary test, where a broken
 * rule aborts the whole process.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int launcher_profile_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(LauncherProfileFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "instances" / "import_game" / "testdata" / "fuzz" /
               "launcher_profile_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::launcher_profile_fuzz, seeds, 150), 4u);
}
