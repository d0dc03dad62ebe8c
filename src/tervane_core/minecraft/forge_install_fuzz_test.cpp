/*
 * Drives the install profile fuzz target from an ordinary unit test, where a broken rule aborts
 * the whole test program.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int forge_install_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ForgeInstallFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "minecraft" / "testdata" / "fuzz" / "forge_install_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::forge_install_fuzz, seeds, 300), 4u);
}
