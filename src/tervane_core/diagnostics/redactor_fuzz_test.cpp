/*
 * Passes the redactor's fuzz function and its seed folder to the smoke runner and expects a count
 * of at least five.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int redactor_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(RedactorFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "diagnostics" / "testdata" / "fuzz" / "redactor_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::redactor_fuzz, seeds, 300), 5u);
}
