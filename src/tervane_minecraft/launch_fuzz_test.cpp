/*
 * A broken property aborts the whole test process; the expectation only needs the runner to return
 * at least 5.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int launch_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(LaunchFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz" / "launch_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::launch_fuzz, seeds, 1000), 5u);
}
