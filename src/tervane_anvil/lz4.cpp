#include "tervane_anvil/lz4.hpp"

#include <cstring>

#include <lz4.h>

namespace tervane_anvil::lz4 {
namespace {

constexpr std::size_t kHeader = 21;
constexpr char kMagic[] = "LZ4Block";

std::uint32_t little_endian_u32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

}  // namespace

std::expected<std::vector<std::uint8_t>, Error> decode(std::span<const std::uint8_t> input, std::size_t limit) {
  std::vector<std::uint8_t> out;
  std::size_t position = 0;
  for (;;) {
    if (input.size() - position < kHeader) {
      return std::unexpected(Error::corrupt("truncated lz4 block header"));
    }
    const std::uint8_t* header = input.data() + position;
    if (std::memcmp(header, kMagic, 8) != 0) {
      return std::unexpected(Error::corrupt("bad lz4 block magic"));
    }
    const unsigned method = header[8] >> 4;
    const std::size_t compressed = little_endian_u32(header + 9);
    const std::size_t decompressed = little_endian_u32(header + 13);
    // out.size() never passes the limit: every block was checked against it before it was added.
    if (compressed > kMaxBlock || decompressed > kMaxBlock || decompressed > limit - out.size()) {
      return std::unexpected(Error::corrupt("lz4 block too large"));
    }
    if (decompressed == 0) {
      return out;
    }
    if (compressed > input.size() - position - kHeader) {
      return std::unexpected(Error::corrupt("truncated lz4 block"));
    }
    const std::uint8_t* data = header + kHeader;
    if (method == 1) {
      if (compressed != decompressed) {
        return std::unexpected(Error::corrupt("unknown lz4 block method"));
      }
      out.insert(out.end(), data, data + compressed);
    } else if (method == 2) {
      const std::size_t start = out.size();
      out.resize(start + decompressed);
      int produced =
          LZ4_decompress_safe(reinterpret_cast<const char*>(data), reinterpret_cast<char*>(out.data() + start),
                              static_cast<int>(compressed), static_cast<int>(decompressed));
      if (produced < 0) {
        return std::unexpected(Error::decode("lz4 block is malformed at byte " + std::to_string(-produced - 1)));
      }
      out.resize(start + static_cast<std::size_t>(produced));
    } else {
      return std::unexpected(Error::corrupt("unknown lz4 block method"));
    }
    position += kHeader + compressed;
  }
}

}  // namespace tervane_anvil::lz4
