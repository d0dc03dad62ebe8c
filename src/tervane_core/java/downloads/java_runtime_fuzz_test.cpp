/*
 * Replays the runtime document fuzz target with the "fuzz" folder itself as seeds, expecting at
 * least 2 back.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int java_runtime_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(JavaRuntimeFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "java" / "downloads" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::java_runtime_fuzz, seeds, 300), 2u);
}
