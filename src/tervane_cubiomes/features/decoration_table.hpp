#pragma once
// Where the small placed features of a chunk go: one placement program per (version,
// dimension, kind), run by the interpreter of `placement.hpp` with the chunk's feature random.
// Kinds 0 and 1 are fossils (the second the deep ones), 2 the surface lava lake; 3 to 10 are
// further placed features the explorer does not show yet.
//
//   if (const auto* entry = features::decoration_entry(version, dimension, kind)) ...

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tervane_cubiomes::features {

enum class OperationCode : std::int32_t {
  End = 0,            // the candidate is a result
  Rarity = 1,         // kept when nextFloat() < 1 / a
  Spread = 2,         // x += nextInt(16), then z += nextInt(16)
  Count = 3,          // a copies, plus nextInt(b - a + 1) more when c is non-zero
  WeightedCount = 4,  // r = nextInt(b + d): a copies when r < b, else c
  Height = 5,         // y between the anchors (a, b) and (c, d)
  Offset = 6,         // add b (plus nextInt(c - b + 1) when d is non-zero) to x, y or z (a = 0, 1, 2)
  Surface = 7,        // flag: the feature stands on the surface, y is not computed
  BiomeFilter = 8,    // kept when the biome there is in the entry's set
  Unchecked = 9,      // flag: a placement condition is not evaluated
};

// One step of a placement program: a code and up to four operands.
struct Operation {
  OperationCode code{};
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  std::int32_t d = 0;
};

// Height anchors: an absolute y, the bottom plus a value, or the top minus a value.
enum class Anchor : std::int32_t { Absolute = 0, AboveBottom = 1, BelowTop = 2 };

// Bits of a hit's flag word.
inline constexpr std::uint32_t kSurfaceFlag = 1U << 0;
inline constexpr std::uint32_t kUncheckedFlag = 1U << 1;
inline constexpr std::uint32_t kUncertainFlag = 1U << 2;

// A set of biome ids 0 to 255.
struct BiomeSet {
  std::array<std::uint64_t, 4> words{};

  constexpr void add(int id) { words[static_cast<std::size_t>(id) / 64] |= std::uint64_t{1} << (id % 64); }
  constexpr bool contains(int id) const {
    return id >= 0 && id <= 255 && (words[static_cast<std::size_t>(id) / 64] >> (id % 64) & 1U) != 0;
  }
};

struct DecorationEntry {
  std::int32_t version = 0;
  std::int32_t dimension = 0;
  std::int32_t kind = 0;
  std::int32_t salt = 0;
  std::int32_t min_y = 0;
  std::int32_t height = 0;
  std::span<const Operation> program;
  BiomeSet biomes;
};

inline constexpr std::size_t kDecorationEntries = 172;

std::span<const DecorationEntry, kDecorationEntries> decoration_table();

// The entry of the triple, or null when the version has no such kind in the dimension.
const DecorationEntry* decoration_entry(int version, int dimension, int kind);

}  // namespace tervane_cubiomes::features
