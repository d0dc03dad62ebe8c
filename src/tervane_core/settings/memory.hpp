// Memory sizing for the memory settings, in megabytes of 1,048,576 bytes.
//
// The recommendation is a hint shown next to the memory fields; nothing applies it by itself.
#pragma once

#include <cstdint>
#include <optional>

namespace tervane_core::settings {

// The machine's physical memory in whole megabytes, or nothing when it cannot be read.
// Blocks (on macOS it runs a system tool): call it from background work.
std::optional<std::uint64_t> total_memory_mb();

// Half of the machine's memory, at most 8192, cut to a multiple of 512; never less than
// 2048 unless the machine has less, in which case the whole machine's memory.
std::uint64_t recommended_memory_mb(std::uint64_t total_mb) noexcept;

}  // namespace tervane_core::settings
