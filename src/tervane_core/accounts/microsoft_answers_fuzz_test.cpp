/*
 * Drives the fuzz function declared here from the stored seed directory during an ordinary test
 * run, expecting at least 4 back.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int microsoft_answers_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(MicrosoftAnswersFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "accounts" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::microsoft_answers_fuzz, seeds, 300), 4u);
}
