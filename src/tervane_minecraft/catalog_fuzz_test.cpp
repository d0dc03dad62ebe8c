/*
 * Runs the catalogue's fuzz target through the smoke runner on its seed folder, as an ordinary
 * unit test.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int catalog_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(CatalogFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz" / "catalog_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::catalog_fuzz, seeds, 200), 5u);
}
