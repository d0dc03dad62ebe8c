/*
 * Feeds the backup fuzz target its seed folder in an ordinary test run, expecting a result of at
 * least five.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int backup_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(BackupFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "instances" / "testdata" / "fuzz" / "backup_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::backup_fuzz, seeds, 200), 5u);
}
