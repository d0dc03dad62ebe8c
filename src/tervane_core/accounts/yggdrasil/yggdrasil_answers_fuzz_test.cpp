#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int yggdrasil_answers_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(YggdrasilAnswersFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "accounts" / "yggdrasil" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::yggdrasil_answers_fuzz, seeds, 300), 4u);
}
