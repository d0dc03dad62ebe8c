// PNG textures through the picture library: decoding into 8-bit RGBA, refusing an image whose
// pixels would take more than 512 MiB before allocating them, and encoding for tests and tools.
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
