/*
 * Runs the crash-log fuzz target on seed logs in an ordinary test; a broken guarantee aborts the
 * whole process.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int crash_log_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(CrashLogFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::crash_log_fuzz,
                                             tervane_testkit::fuzz_smoke::testdata_dir() / "testdata", 300),
            3u);
}
