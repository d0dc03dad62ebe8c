/*
 * Runs the instance-folder fuzz target through the smoke runner as an ordinary test, with the
 * stored seeds as its starting inputs.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int instance_folder_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(InstanceFolderFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "instances" / "import_game" / "testdata" / "fuzz" /
               "instance_folder_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::instance_folder_fuzz, seeds, 300), 4u);
}
