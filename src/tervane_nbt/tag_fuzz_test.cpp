/*
 * Runs the tag fuzz target through the smoke runner as an ordinary test; a property it finds
 * broken aborts the process.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int tag_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(TagFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GT(tervane_testkit::fuzz_smoke::run(fuzz_targets::tag_fuzz,
                                             tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz", 2000),
            3u);
}
