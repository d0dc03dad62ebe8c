/*
 * Runs the body fuzz target as an ordinary unit test, on stored seeds, and expects a result of two
 * or more.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int document_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(DocumentFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "content" / "translation" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::document_fuzz, seeds, 300), 2u);
}
