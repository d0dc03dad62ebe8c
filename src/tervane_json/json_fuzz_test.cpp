#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int json_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(JsonFuzz, SeedsAndMutationsRunCleanly) {
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::json_fuzz,
                                             tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz", 2000),
            4u);
}
