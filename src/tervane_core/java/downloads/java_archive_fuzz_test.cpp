/*
 * Replays the Java archive fuzz target on its own seed folder with 100 as the run's count,
 * expecting at least 4 back.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int java_archive_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(JavaArchiveFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds =
      tervane_testkit::fuzz_smoke::testdata_dir() / "java" / "downloads" / "testdata" / "fuzz" / "java_archive_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::java_archive_fuzz, seeds, 100), 4u);
}
