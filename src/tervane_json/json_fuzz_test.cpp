/*
 * Runs the JSON fuzz function over the stored seeds as an ordinary test, and checks that the seeds
 * are found without the environment variable.
 */
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

TEST(JsonFuzz, FindsItsSeedsWhenStartedByHandFromAnotherFolder) {
  // As the program is started by hand: no variable from ctest, and some other current folder.
  const char* given = std::getenv("TERVANE_TESTDATA");
  // Copied because unsetenv may invalidate the pointer that getenv returned.
  const std::string kept = given != nullptr ? given : "";
  const auto here = std::filesystem::current_path();
  ::unsetenv("TERVANE_TESTDATA");
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  const auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "testdata" / "fuzz";
  // Folder and variable are put back before the check, so a failure does not disturb later tests
  // in the process.
  std::filesystem::current_path(here);
  if (given != nullptr) ::setenv("TERVANE_TESTDATA", kept.c_str(), 1);
  EXPECT_FALSE(tervane_testkit::fuzz_smoke::read_seeds(seeds).empty()) << seeds;
}
