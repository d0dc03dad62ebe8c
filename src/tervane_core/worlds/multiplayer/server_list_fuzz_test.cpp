/*
 * Runs the fuzz target as an ordinary test on its stored seeds, so a broken check aborts the test
 * program.
 */
#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int server_list_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(ServerListFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds =
      tervane_testkit::fuzz_smoke::testdata_dir() / "worlds" / "multiplayer" / "testdata" / "fuzz" / "server_list_fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::server_list_fuzz, seeds, 300), 6u);
}
