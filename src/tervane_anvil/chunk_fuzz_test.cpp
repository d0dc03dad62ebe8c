/*
 * Runs the chunk fuzz target under GoogleTest; a decoder mismatch aborts the process.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
// Must match the signature in chunk_fuzz.cpp, or linking fails.
int chunk_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ChunkFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GT(tervane_testkit::fuzz_smoke::run(fuzz_targets::chunk_fuzz,
                                             tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz", 1000),
            3u);
}
