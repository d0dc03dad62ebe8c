#include "tervane_core/settings/memory.hpp"

#include <gtest/gtest.h>

namespace tervane_core::settings {
namespace {

TEST(MemorySizing, RecommendsHalfInSteps) {
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {0, 0},       {1000, 1000},  {2047, 2047},  {2048, 2048},  {3000, 2048},  {4096, 2048},   {6000, 2560},
      {8192, 4096}, {12000, 5632}, {16384, 8192}, {16385, 8192}, {65536, 8192}, {131072, 8192},
  };
  for (const auto& [total, recommended] : cases) {
    EXPECT_EQ(recommended_memory_mb(total), recommended) << total;
  }
}

TEST(MemorySizing, MachineMemoryInWholeMegabytes) {
  const auto total = total_memory_mb();
  ASSERT_TRUE(total);
  EXPECT_GT(*total, 64u);
}

}  // namespace
}  // namespace tervane_core::settings
