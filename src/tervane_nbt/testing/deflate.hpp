#pragma once
// Gzip and zlib streams for test fixtures and benchmarks of the world-data libraries. Header-only
// and used by tests only (they link zlib); the libraries themselves only inflate.
//
//   auto gz = tervane_nbt::testing::deflate_as(tervane_nbt::to_bytes(tag), true);

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace tervane_nbt::testing {

// `input` as one gzip member (`gzip`) or one zlib stream, compressed at zlib's `level`.
inline std::vector<std::uint8_t> deflate_as(const std::vector<std::uint8_t>& input, bool gzip,
                                            int level = Z_DEFAULT_COMPRESSION) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&z, input.size()) + 64);
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace tervane_nbt::testing
