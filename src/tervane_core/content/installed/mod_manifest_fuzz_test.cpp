/*
 * Runs the manifest fuzz target over the stored seeds; the target aborts the process when a
 * manifest breaks its rules.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int mod_manifest_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ModManifestFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "content" / "installed" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::mod_manifest_fuzz, seeds, 300), 4u);
}
