// zstd for the block-asset files: one-frame compression, and streaming decompression that stops
// once more than a cap has come out, so a hostile stream cannot take more memory than the cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tervane_block_assets::detail {

struct ZstdFailure {
  bool create = false;  // the decompressor could not be made (else: the stream is bad)
  std::string message;
};

// At most `cap` + 1 bytes: a result longer than `cap` means the stream holds more.
std::expected<std::vector<std::uint8_t>, ZstdFailure> decompress_capped(std::span<const std::uint8_t> input,
                                                                        std::size_t cap);

std::expected<std::vector<std::uint8_t>, std::string> compress(std::span<const std::uint8_t> input, int level);
// One frame of the pieces one after the other, as if they were one buffer of `total` bytes, without
// ever holding that buffer.
std::expected<std::vector<std::uint8_t>, std::string> compress_pieces(
    std::span<const std::span<const std::uint8_t>> pieces, std::size_t total, int level);

std::uint32_t read_u32_le(const std::uint8_t* at);
void put_u32_le(std::vector<std::uint8_t>& out, std::uint32_t value);

}  // namespace tervane_block_assets::detail
