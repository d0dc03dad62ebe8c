#pragma once
// The "LZ4Block" stream some servers store chunks in (compression kind 4): blocks of a 21-byte
// header and their data, each stored or LZ4-compressed, ended by a block of decompressed length 0.
// Both lengths of every block are checked against 32 MiB, and the running total against the
// caller's limit, before the block's buffer exists.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tervane_anvil/error.hpp"

namespace tervane_anvil::lz4 {

inline constexpr std::size_t kMaxBlock = 32u * 1024 * 1024;

[[nodiscard]] std::expected<std::vector<std::uint8_t>, Error> decode(std::span<const std::uint8_t> input,
                                                                     std::size_t limit);

}  // namespace tervane_anvil::lz4
