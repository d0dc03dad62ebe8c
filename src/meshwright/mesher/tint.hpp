// Which colour multiplies a face's texture: grass and leaves from the biome or the pack's
// colormaps, water, redstone by power, stems by age, and a few fixed colours. Which blocks are
// tinted, and how, comes from an embedded table read once per process.
//
//   TintProvider tints = TintProvider::make();
//   tints.sample_colormaps(pack);                          // before meshing
//   Color c = tints.get_tint(block, face.tintindex);       // white for -1 or an untinted block
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meshwright/resource_pack/resource_pack.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher::tint {

using Color = std::array<float, 4>;
inline constexpr Color kWhite{1, 1, 1, 1};

enum class TintKind : std::uint8_t { Grass, Foliage, DryFoliage, Water, Redstone, Stem, LilyPad, Fixed };

struct TintRule {
  std::vector<std::string> blocks{};
  std::vector<std::string> legacy{};
  std::optional<std::int32_t> tint_index{};
  TintKind tint = TintKind::Grass;
  Color fixed{};  // the colour of a Fixed tint
};

struct TintTable {
  std::vector<TintRule> rules{};
};

// The embedded table; empty when it does not parse.
const TintTable& table();
// Reads a table document; nothing when it is not one.
std::optional<TintTable> parse_table(std::string_view json);
// "#RRGGBB" (either case); nothing for any other text.
std::optional<Color> fixed_color(std::string_view text);
// One asterisk in the pattern matches any run of characters.
bool pattern_matches(std::string_view pattern, std::string_view id);

struct TintColors {
  std::array<Color, 16> redstone{};
  std::array<Color, 8> stem{};
  Color grass{};
  Color foliage{};
  Color water{};
  Color lily_pad{};
  Color dry_foliage{};

  static TintColors make_default();
  // The defaults with the colours of the named biome ("swamp" or "minecraft:swamp").
  static TintColors for_biome(std::string_view biome);
};

struct TintProvider {
  TintColors colors = TintColors::make_default();
  bool use_colormaps = true;

  static TintProvider make() { return {}; }
  void sample_colormaps(const resource_pack::ResourcePack& pack);
  Color get_tint(const types::InputBlock& block, std::int32_t tint_index) const;
};

}  // namespace meshwright::mesher::tint
