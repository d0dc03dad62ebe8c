// The machine's physical memory, from the host's own facility: `sysconf` on Linux, the
// output of `sysctl -n hw.memsize` on macOS.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tervane_core::platform {

// Physical memory in bytes, or nothing when the host does not tell.
std::optional<std::uint64_t> physical_memory_bytes();

// Reads the output of `sysctl -n hw.memsize`: whitespace around an unsigned 64-bit decimal
// number, digits only after at most one leading '+'. Anything else gives nothing.
std::optional<std::uint64_t> parse_memsize_output(std::string_view output);

}  // namespace tervane_core::platform
