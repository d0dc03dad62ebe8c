#pragma once
// A chunk's blocks, heights, status and biomes, decoded from its root tag in either layout the
// game has written since data version 1451: the older one nested in "Level" (with "Sections",
// "Palette", "BlockStates") and the newer one at the root ("sections", "block_states", "yPos").
// Chunks from before 1451 (numeric block ids) are refused with `LegacyFormat`.
//
//   auto chunk = Chunk::from_nbt(root);
//   std::string_view top = chunk->sections.front().block(0, 15, 0);

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_anvil/biome.hpp"
#include "tervane_anvil/error.hpp"
#include "tervane_anvil/palette.hpp"
#include "tervane_nbt/tag.hpp"

namespace tervane_anvil {

enum class Heightmap : std::uint8_t { WorldSurface, MotionBlocking };

// Storage for a section's block indices and a chunk's sections, which every decoded chunk takes
// again: blocks of exactly 4,096 indices (8 KiB each, a few dozen at most) and a few section lists
// are kept for reuse on the freeing thread, where glibc would otherwise gather up every small
// block freed before handing out each larger one. Elements made without a value are left unset,
// since the decoder writes each one at once.
template <class T>
struct BlockIndexAllocator {
  using value_type = T;
  BlockIndexAllocator() = default;
  template <class U>
  BlockIndexAllocator(const BlockIndexAllocator<U>&) {}

  T* allocate(std::size_t n) { return static_cast<T*>(allocate_bytes(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { deallocate_bytes(p, n * sizeof(T)); }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
      ::new (static_cast<void*>(p)) U;
    } else {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  }
  friend bool operator==(const BlockIndexAllocator&, const BlockIndexAllocator&) { return true; }

 private:
  static void* allocate_bytes(std::size_t bytes);
  static void deallocate_bytes(void* p, std::size_t bytes);
};

using BlockIndices = std::vector<std::uint16_t, BlockIndexAllocator<std::uint16_t>>;

// A section's block indices left where they lie in the document it was decoded from, still
// packed: big-endian 64-bit words of `bits` bits each, spanning words in older chunks.
struct PackedIndices {
  const std::uint8_t* words = nullptr;
  std::size_t count = 0;
  unsigned bits = 0;
  bool spanning = false;
  friend bool operator==(const PackedIndices&, const PackedIndices&) = default;
};

// A section's palette left unread in the document it was decoded from: a list of `count` names,
// more than one, laid out as the game writes them, which the decoder has checked it can read.
struct PackedPalette {
  const std::uint8_t* list = nullptr;  // the list's element id
  const std::uint8_t* end = nullptr;   // the document's end
  std::size_t count = 0;
  unsigned depth = 0;
  friend bool operator==(const PackedPalette&, const PackedPalette&) = default;
};

// A section's biomes of more than one name left unread in the document it was decoded from: the
// `count` names of its palette, plain ASCII texts one after another, and the words of its 64
// cells, which the decoder has checked are enough.
struct PackedBiomes {
  const std::uint8_t* names = nullptr;  // the first name's length
  const std::uint8_t* words = nullptr;
  std::size_t count = 0;
  friend bool operator==(const PackedBiomes&, const PackedBiomes&) = default;
};

// Whether decoding a chunk unpacks every section's indices, or leaves them packed in the
// document for a reader that looks at a few sections only (a map's surface); then the palettes
// of sections with packed indices are left there too, and biomes of more than one name, most of
// them never read.
enum class Indices : std::uint8_t { Unpacked, Packed };

// Which of a section's 64 biome cells holds block x, y, z (each below 16), in the order of
// `SectionBiomes::indices`.
constexpr std::size_t biome_cell(unsigned x, unsigned y, unsigned z) {
  return static_cast<std::size_t>((y >> 2) & 3) * 16 + (z / 4) * 4 + x / 4;
}

struct Section {
  // Block names, at least one; none while `packed_palette` holds them (see `names`).
  Palette palette;
  // In place of `palette` for a section decoded with `Indices::Packed`; good while the document
  // lives. Only a section with `packed` has one.
  std::optional<PackedPalette> packed_palette;
  // Nothing (every block is the first palette entry) or 4,096 indices, y * 256 + z * 16 + x.
  std::optional<BlockIndices> indices;
  // In place of `indices` when decoded with `Indices::Packed`; good while the document lives.
  std::optional<PackedIndices> packed;
  std::optional<SectionBiomes> biomes;
  // In place of `biomes` for a section decoded with `Indices::Packed`; good while the document
  // lives.
  std::optional<PackedBiomes> packed_biomes;
  // Covers block y from 16 * y to 16 * y + 15.
  std::int32_t y = 0;

  // The block at section-local (x, y, z); "minecraft:air" outside the palette.
  std::string_view block(unsigned x, unsigned y, unsigned z) const;
  // The biome at section-local (x, y, z) from the section's own biomes, if it has them.
  std::optional<std::string_view> biome(unsigned x, unsigned y, unsigned z) const;
  // Where that biome is in `biomes->palette`; only for a section with biomes and x, z below 16.
  std::size_t biome_entry(unsigned x, unsigned y, unsigned z) const;
  // Whether the section has biomes of its own, read or not.
  bool has_biomes() const { return biomes || packed_biomes; }
  // The biome of each of the 64 cells, in the order of `SectionBiomes::indices`, into `out`: views
  // into `biomes`, or into the document. Only for a section with biomes.
  void read_biome_cells(std::string_view* out) const;
  // True for a section known to be all air without looking at its blocks one by one.
  bool is_empty() const;
  // The 4,096 indices, from `indices` or `packed`, each at most the last entry; zeros without any.
  void read_indices(std::uint16_t* out) const;
  // How many names the palette has, read or not.
  std::size_t palette_size() const { return packed_palette ? packed_palette->count : palette.size(); }
  // The block names: `palette`, or those `packed_palette` leaves in the document read into `room`.
  const Palette& names(Palette& room) const;
  // Views of the `palette_size()` block names into `out`: into `palette`, or into the document.
  void read_names(std::string_view* out) const;

  friend bool operator==(const Section&, const Section&) = default;
};

// Inline: a map asks it for every column it draws.
inline std::size_t Section::biome_entry(unsigned x, unsigned y, unsigned z) const {
  const SectionBiomes& cells = *biomes;
  const std::size_t cell = biome_cell(x, y, z);
  const std::size_t entry = cells.indices && cell < cells.indices->size() ? (*cells.indices)[cell] : 0;
  return std::min(entry, cells.palette.size() - 1);
}

inline std::optional<std::string_view> Section::biome(unsigned x, unsigned y, unsigned z) const {
  if (!has_biomes() || x > 15 || z > 15) {
    return std::nullopt;
  }
  if (packed_biomes) {
    std::array<std::string_view, 64> cells;
    read_biome_cells(cells.data());
    return cells[biome_cell(x, y, z)];
  }
  return biomes->palette[biome_entry(x, y, z)];
}

struct Chunk {
  // Highest first; sections sharing a y keep their file order.
  std::vector<Section, BlockIndexAllocator<Section>> sections;
  std::vector<std::pair<Heightmap, std::vector<std::int64_t>>> heightmaps;
  std::optional<std::string> status;
  // The older layout's numeric biome ids.
  std::optional<std::vector<std::int32_t>> biomes;
  std::int32_t data_version = 0;
  std::int32_t min_y = 0;

  [[nodiscard]] static std::expected<Chunk, Error> from_nbt(const tervane_nbt::Tag& root);
  // The same from an uncompressed chunk document, read in place without building its tree: the
  // same chunk and the same errors as `from_nbt` of `tervane_nbt::parse(document)`, a failure of
  // the parse given as `Decode` with its text, as `Region::chunk` gives it.
  // With `Indices::Packed`, sections keep their indices packed in `document` (see `Section`).
  static std::expected<Chunk, Error> from_document(std::span<const std::uint8_t> document,
                                                   Indices indices = Indices::Unpacked);

  // Generated far enough to draw.
  bool is_complete() const;
  // 256 heights indexed z * 16 + x, each the y of the highest counted block or nothing.
  std::optional<std::array<std::optional<std::int32_t>, 256>> heightmap(Heightmap kind) const;
  // The same as stored, into `out` (256 of them): each the height above `min_y - 1`, 0 for none.
  // False, with `out` unspecified, where `heightmap` gives nothing.
  bool heightmap_values(Heightmap kind, std::uint16_t* out) const;
  std::optional<std::string_view> biome(unsigned x, std::int32_t y, unsigned z) const;

  friend bool operator==(const Chunk&, const Chunk&) = default;
};

// `count` values of `bits` bits from packed 64-bit words, least significant bits first. With
// `spanning`, a value may continue into the next word; without, each word holds floor(64 / bits).
[[nodiscard]] std::expected<std::vector<std::uint64_t>, Error> unpack_bits(std::span<const std::int64_t> words,
                                                                           unsigned bits, std::size_t count,
                                                                           bool spanning);

}  // namespace tervane_anvil
