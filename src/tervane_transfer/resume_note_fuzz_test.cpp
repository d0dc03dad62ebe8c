/*
 * Runs the resume note fuzz target over its seed folder as an ordinary GoogleTest case and
 * requires a result of at least seven.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int resume_note_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ResumeNoteFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz" / "resume_note_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::resume_note_fuzz, seeds, 300), 7u);
}
