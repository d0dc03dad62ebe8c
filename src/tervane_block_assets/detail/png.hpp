// PNG decoding of texture files into 8-bit RGBA, and encoding for tests and tools. The decoder
// refuses an image whose pixels would take more than 512 MiB before allocating them.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tervane_block_assets/texture.hpp"

namespace tervane_block_assets::detail {

std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes);
std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Image& image);

}  // namespace tervane_block_assets::detail
