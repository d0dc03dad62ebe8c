/*
 * Feeds the library store fuzz entry point its seed folder through the testkit's smoke runner, and
 * expects a result of at least 10.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int library_store_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(LibraryStoreFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "instances" / "testdata" / "fuzz" / "library_store_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::library_store_fuzz, seeds, 40), 10u);
}
