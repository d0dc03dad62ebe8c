#include "tervane_anvil/lz4.hpp"

#include <cstring>
#include <optional>
#include <span>

#include <lz4.h>

namespace tervane_anvil::lz4 {
namespace {

constexpr std::size_t kHeader = 21;
constexpr char kMagic[] = "LZ4Block";

std::uint32_t little_endian_u32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// Where the first match offset of zero in an LZ4 block ends, walking its sequences as the
// decoder reads them; nothing when there is none or the walk cannot go on. liblz4 takes such an
// offset, which the format forbids, and copies bytes the block never wrote.
std::optional<std::size_t> zero_offset_end(std::span<const std::uint8_t> block) {
  std::size_t at = 0;
  // A length's four bits from the token, and while they are all set, the bytes that follow up to
  // one below 255; nothing when the block ends inside it.
  auto length = [&](std::size_t bits) -> std::optional<std::size_t> {
    if (bits != 15) return bits;
    for (;;) {
      if (at == block.size()) return std::nullopt;
      const std::uint8_t more = block[at++];
      bits += more;
      if (more != 255) return bits;
    }
  };
  while (at < block.size()) {
    const std::uint8_t token = block[at++];
    const auto literals = length(token >> 4);
    // The last sequence is literals alone.
    if (!literals || *literals >= block.size() - at) return std::nullopt;
    at += *literals;
    if (block.size() - at < 2) return std::nullopt;
    const unsigned offset = block[at] | (block[at + 1] << 8);
    at += 2;
    if (offset == 0) return at;
    if (!length(token & 15)) return std::nullopt;
  }
  return std::nullopt;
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
      // A fault liblz4 meets before the offset of zero is the first one; any other ends there.
      const auto zero = zero_offset_end({data, compressed});
      if (zero && (produced >= 0 || static_cast<std::size_t>(-produced - 1) >= *zero)) {
        return std::unexpected(Error::decode("lz4 block is malformed at byte " + std::to_string(*zero)));
      }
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
