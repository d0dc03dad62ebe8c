#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tervane_testkit/fuzz_smoke.hpp"

namespace fuzz_targets {
int injector_fuzz(const std::uint8_t* data, std::size_t size);
}

TEST(InjectorFuzz, SeedsAndMutationsRunCleanly) {
  auto seeds = tervane_testkit::fuzz_smoke::testdata_dir() / "accounts_service" / "testdata" / "fuzz";
  EXPECT_GE(tervane_testkit::fuzz_smoke::run(fuzz_targets::injector_fuzz, seeds, 100), 5u);
  // The target's scratch folder lives as long as its process, and test programs end without
  // destroying statics.
  std::error_code code;
  std::filesystem::remove_all(
      std::filesystem::temp_directory_path() / ("tervane_injector_fuzz." + std::to_string(::getpid())), code);
}
