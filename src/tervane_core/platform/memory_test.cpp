/*
 * Feeds the number parser fixed texts, which works on every platform, and asks the running host
 * once for its real memory size.
 */
#include "tervane_core/platform/memory.hpp"

#include <gtest/gtest.h>

namespace tervane_core::platform {
namespace {

TEST(PlatformMemory, ReadsTheMemsizeOutput) {
  // 18446744073709551615 is the largest 64-bit value and must pass; one more must be refused, not
  // wrap round to 0.
  const std::pair<std::string_view, std::optional<std::uint64_t>> cases[] = {
      {"17179869184\n", 17179869184u},
      {"  +8589934592 \n", 8589934592u},
      {"1048575", 1048575u},
      {"18446744073709551615", 18446744073709551615u},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"-1", std::nullopt},
      {"abc", std::nullopt},
      {"12 34", std::nullopt},
      {"++1", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"100000000000000000000", std::nullopt},
      {"12\xFF", std::nullopt},
  };
  for (const auto& [output, expected] : cases) {
    EXPECT_EQ(parse_memsize_output(output), expected) << '"' << output << '"';
  }
}

TEST(PlatformMemory, HostReportsItsMemory) {
  const auto bytes = physical_memory_bytes();
  ASSERT_TRUE(bytes);
  // 64u << 20 is 67,108,864 bytes, or 64 MiB.
  EXPECT_GT(*bytes, 64u << 20);
}

}  // namespace
}  // namespace tervane_core::platform
