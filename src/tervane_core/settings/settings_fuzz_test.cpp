/*
 * Runs the settings fuzz target over the stored seeds through the smoke runner, whose result must
 * reach 10.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int settings_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(SettingsFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "settings" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::settings_fuzz, seeds, 100), 10u);
}
