/*
 * Feeds the saved-world fuzz target with seeds from save/testdata/fuzz and their mutations, and
 * expects the run to return at least 3.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int saved_world_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(SavedWorldFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(
      tervane_testkit::fuzz_smoke::run(fuzz_targets::saved_world_fuzz,
                                       tervane_testkit::fuzz_smoke::testdata_dir() / "save" / "testdata" / "fuzz", 200),
      3u);
}
