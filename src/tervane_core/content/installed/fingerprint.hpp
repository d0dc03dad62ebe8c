// The CurseForge fingerprint of a file: 32-bit MurmurHash2 (seed 1) of its bytes with every tab,
// line feed, carriage return and space left out. The file is streamed twice (count, then hash)
// and never held in memory.
//
//   auto murmur2 = fingerprint::of_file(jar);   // std::expected<std::uint32_t, std::error_code>
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <system_error>

namespace tervane_core::content::installed::fingerprint {

std::expected<std::uint32_t, std::error_code> of_file(const std::filesystem::path& path);
// The same over bytes in memory, for callers that already hold them.
std::uint32_t of_bytes(std::span<const std::uint8_t> bytes);

}  // namespace tervane_core::content::installed::fingerprint
