/*
 * Runs the resource pack fuzz target over its seed folder with the smoke runner and expects a
 * result of at least 7.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int resource_pack_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ResourcePackFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(
                fuzz_targets::resource_pack_fuzz,
                tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz" / "resource_pack_fuzz", 100),
            7u);
}
