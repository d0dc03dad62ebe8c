#include "tervane_core/platform/memory.hpp"

#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>

#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::platform {
namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

#if defined(__APPLE__)
std::optional<std::uint64_t> read_sysctl_memsize() {
  // Standard error is dropped; the exit status is not looked at, only what was printed.
  FILE* pipe = ::popen("/usr/sbin/sysctl -n hw.memsize 2>/dev/null", "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[256];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  ::pclose(pipe);
  return parse_memsize_output(output);
}
#endif

}  // namespace

std::optional<std::uint64_t> parse_memsize_output(std::string_view output) {
  if (!tervane_text::is_valid_utf8(output)) return std::nullopt;
  // Unicode whitespace beyond ASCII never appears in a number tool's output; a text holding
  // it is not a number either way.
  while (!output.empty() && is_ascii_space(output.front())) output.remove_prefix(1);
  while (!output.empty() && is_ascii_space(output.back())) output.remove_suffix(1);
  if (!output.empty() && output.front() == '+') output.remove_prefix(1);
  if (output.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  for (const char c : output) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint64_t> physical_memory_bytes() {
#if defined(__APPLE__)
  return read_sysctl_memsize();
#else
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return std::nullopt;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
#endif
}

}  // namespace tervane_core::platform
