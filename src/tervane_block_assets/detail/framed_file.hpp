// What the three file forms of the block-asset service share (bundles, names files, entity
// geometry files): a zstd stream whose content starts with an 8-byte magic and a u32 LE format
// version, of which only 1 is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "tervane_block_assets/error.hpp"

namespace tervane_block_assets::detail {

// The content, refused with `Damaged` `too_large` when it holds more than `cap` bytes.
std::expected<std::vector<std::uint8_t>, ContainerError> decompress_file(std::span<const std::uint8_t> bytes,
                                                                         std::size_t cap, std::string_view too_large);
// Refuses content shorter than `header_size` or without the magic (`NotBaked`), and a format
// other than 1 (`UnknownFormat`).
std::expected<void, ContainerError> check_header(std::span<const std::uint8_t> content, std::string_view magic,
                                                 std::size_t header_size);

std::string_view as_text(std::span<const std::uint8_t> bytes);

}  // namespace tervane_block_assets::detail
