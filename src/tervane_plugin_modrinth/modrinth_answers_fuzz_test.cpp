/*
 * Runs the Modrinth answer fuzz target over the stored seeds as an ordinary test, requiring a
 * result of at least 11.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int modrinth_answers_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ModrinthAnswersFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::modrinth_answers_fuzz, seeds, 200), 11u);
}
