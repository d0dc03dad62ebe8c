#pragma once
// Writers for test fixtures and benchmarks: compressed chunk payloads in every kind, packed
// block-state words, and whole region files laid out sector by sector. Header-only and used by
// tests only; the library itself never writes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <lz4.h>

#include "tervane_nbt/tag.hpp"
#include "tervane_nbt/testing/deflate.hpp"

namespace tervane_anvil::testing {

using Bytes = std::vector<std::uint8_t>;

using tervane_nbt::testing::deflate_as;

inline void put_le32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// One "LZ4Block" block header with its data: method 1 stores, method 2 compresses.
inline Bytes lz4_block(const Bytes& input, unsigned method) {
  Bytes data = input;
  if (method == 2) {
    data.resize(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(input.size()))));
    int n = LZ4_compress_default(reinterpret_cast<const char*>(input.data()), reinterpret_cast<char*>(data.data()),
                                 static_cast<int>(input.size()), static_cast<int>(data.size()));
    data.resize(static_cast<std::size_t>(n));
  }
  Bytes out{'L', 'Z', '4', 'B', 'l', 'o', 'c', 'k', static_cast<std::uint8_t>(method << 4)};
  put_le32(out, static_cast<std::uint32_t>(data.size()));
  put_le32(out, static_cast<std::uint32_t>(input.size()));
  put_le32(out, 0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

inline Bytes lz4_end() {
  Bytes out{'L', 'Z', '4', 'B', 'l', 'o', 'c', 'k', 0x10};
  for (int i = 0; i < 12; ++i) out.push_back(0);
  return out;
}

inline Bytes lz4_stream(const Bytes& input) {
  Bytes out = lz4_block(input, 2);
  Bytes end = lz4_end();
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

// Packs `values` of `bits` bits the way the game stores block states and heightmaps.
inline std::vector<std::int64_t> pack(std::span<const std::uint64_t> values, unsigned bits, bool spanning) {
  std::vector<std::int64_t> words;
  if (spanning) {
    words.assign((values.size() * bits + 63) / 64, 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::size_t bit = i * bits;
      auto& w = reinterpret_cast<std::uint64_t&>(words[bit / 64]);
      w |= values[i] << (bit % 64);
      if (bit % 64 + bits > 64) {
        reinterpret_cast<std::uint64_t&>(words[bit / 64 + 1]) |= values[i] >> (64 - bit % 64);
      }
    }
  } else {
    std::size_t per = 64 / bits;
    words.assign((values.size() + per - 1) / per, 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
      reinterpret_cast<std::uint64_t&>(words[i / per]) |= values[i] << ((i % per) * bits);
    }
  }
  return words;
}

struct StoredChunk {
  unsigned x = 0;
  unsigned z = 0;
  std::uint8_t compression = 2;
  Bytes data;                         // written after the 5-byte chunk header; empty for an external chunk
  std::uint32_t declared_length = 0;  // 0: the real length
  std::uint8_t sectors = 0;           // 0: as many as the data needs
};

// A region file with each chunk in its own run of sectors after the 8 KiB header.
inline Bytes region_file(const std::vector<StoredChunk>& chunks) {
  Bytes out(8192, 0);
  for (const auto& c : chunks) {
    const std::size_t sector = out.size() / 4096;
    const std::uint32_t length =
        c.declared_length != 0 ? c.declared_length : static_cast<std::uint32_t>(c.data.size() + 1);
    Bytes body{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
               static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), c.compression};
    body.insert(body.end(), c.data.begin(), c.data.end());
    const std::size_t used = (body.size() + 4095) / 4096;
    body.resize(used * 4096, 0);
    const std::uint8_t count = c.sectors != 0 ? c.sectors : static_cast<std::uint8_t>(used);
    const std::size_t at = 4 * (c.x + 32 * c.z);
    out[at] = static_cast<std::uint8_t>(sector >> 16);
    out[at + 1] = static_cast<std::uint8_t>(sector >> 8);
    out[at + 2] = static_cast<std::uint8_t>(sector);
    out[at + 3] = count;
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

// A chunk in the newer layout: one section per entry of `sections` (y, palette, packed indices).
struct SectionSpec {
  std::int32_t y = 0;
  std::vector<std::string> palette;
  std::vector<std::uint64_t> indices;  // empty: no "data"
};

inline tervane_nbt::Tag new_layout_chunk(std::int32_t data_version, std::int32_t y_pos,
                                         const std::vector<SectionSpec>& sections) {
  using tervane_nbt::Tag;
  Tag::List list;
  for (const auto& s : sections) {
    Tag::List palette;
    for (const auto& name : s.palette) palette.push_back(Tag(Tag::Compound{{"Name", Tag(name)}}));
    Tag::Compound states{{"palette", Tag(std::move(palette))}};
    if (!s.indices.empty()) {
      unsigned bits = 4;
      while ((std::size_t{1} << bits) < s.palette.size()) ++bits;
      auto words = pack(s.indices, bits, data_version < 2529);
      states.emplace("data", Tag(Tag::LongArray(words.begin(), words.end())));
    }
    list.push_back(
        Tag(Tag::Compound{{"Y", Tag(static_cast<std::int8_t>(s.y))}, {"block_states", Tag(std::move(states))}}));
  }
  return Tag(Tag::Compound{{"DataVersion", Tag(data_version)},
                           {"yPos", Tag(y_pos)},
                           {"Status", Tag("minecraft:full")},
                           {"sections", Tag(std::move(list))}});
}

}  // namespace tervane_anvil::testing
