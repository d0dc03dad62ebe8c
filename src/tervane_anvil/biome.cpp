/*
 * Decodes a section's biome palette with its 64 packed cell indices, and names the numeric ids of
 * older chunks. One template does the decoding for a parsed tree (`TagRef`) and for a document
 * read in place (`TagView`); `from_nbt` is the way in for the tree. It gathers the palette first,
 * because the number of names kept decides how wide each packed index is. The id lookup stands
 * apart, on a table built at compile time.
 */
#include "tervane_anvil/biome.hpp"

#include <algorithm>
#include <array>

#include "tervane_anvil/detail/packed.hpp"
#include "tervane_anvil/detail/section_biomes.hpp"

namespace tervane_anvil {
namespace {

// Must equal the length of `SectionBiomes::indices`, which is handed to the unpacking as a bare
// pointer.
constexpr std::size_t kCells = 64;

// Names indexed by id, with unused ids such as 51 to 126 and 128 left empty. The array ends one
// past the highest id, 175; a larger id added without growing it fails to compile, because the
// table is a constant expression.
struct LegacyBiomes {
  std::array<std::string_view, 176> names{};
  constexpr LegacyBiomes() {
    constexpr std::pair<std::uint32_t, std::string_view> known[] = {
        {0, "minecraft:ocean"},
        {1, "minecraft:plains"},
        {2, "minecraft:desert"},
        {3, "minecraft:mountains"},
        {4, "minecraft:forest"},
        {5, "minecraft:taiga"},
        {6, "minecraft:swamp"},
        {7, "minecraft:river"},
        {8, "minecraft:nether_wastes"},
        {9, "minecraft:the_end"},
        {10, "minecraft:frozen_ocean"},
        {11, "minecraft:frozen_river"},
        {12, "minecraft:snowy_tundra"},
        {13, "minecraft:snowy_mountains"},
        {14, "minecraft:mushroom_fields"},
        {15, "minecraft:mushroom_field_shore"},
        {16, "minecraft:beach"},
        {17, "minecraft:desert_hills"},
        {18, "minecraft:wooded_hills"},
        {19, "minecraft:taiga_hills"},
        {20, "minecraft:mountain_edge"},
        {21, "minecraft:jungle"},
        {22, "minecraft:jungle_hills"},
        {23, "minecraft:jungle_edge"},
        {24, "minecraft:deep_ocean"},
        {25, "minecraft:stone_shore"},
        {26, "minecraft:snowy_beach"},
        {27, "minecraft:birch_forest"},
        {28, "minecraft:birch_forest_hills"},
        {29, "minecraft:dark_forest"},
        {30, "minecraft:snowy_taiga"},
        {31, "minecraft:snowy_taiga_hills"},
        {32, "minecraft:giant_tree_taiga"},
        {33, "minecraft:giant_tree_taiga_hills"},
        {34, "minecraft:wooded_mountains"},
        {35, "minecraft:savanna"},
        {36, "minecraft:savanna_plateau"},
        {37, "minecraft:badlands"},
        {38, "minecraft:wooded_badlands_plateau"},
        {39, "minecraft:badlands_plateau"},
        {40, "minecraft:small_end_islands"},
        {41, "minecraft:end_midlands"},
        {42, "minecraft:end_highlands"},
        {43, "minecraft:end_barrens"},
        {44, "minecraft:warm_ocean"},
        {45, "minecraft:lukewarm_ocean"},
        {46, "minecraft:cold_ocean"},
        {47, "minecraft:deep_warm_ocean"},
        {48, "minecraft:deep_lukewarm_ocean"},
        {49, "minecraft:deep_cold_ocean"},
        {50, "minecraft:deep_frozen_ocean"},
        {127, "minecraft:the_void"},
        {129, "minecraft:sunflower_plains"},
        {130, "minecraft:desert_lakes"},
        {131, "minecraft:gravelly_mountains"},
        {132, "minecraft:flower_forest"},
        {133, "minecraft:taiga_mountains"},
        {134, "minecraft:swamp_hills"},
        {140, "minecraft:ice_spikes"},
        {149, "minecraft:modified_jungle"},
        {151, "minecraft:modified_jungle_edge"},
        {155, "minecraft:tall_birch_forest"},
        {156, "minecraft:tall_birch_hills"},
        {157, "minecraft:dark_forest_hills"},
        {158, "minecraft:snowy_taiga_mountains"},
        {160, "minecraft:giant_spruce_taiga"},
        {161, "minecraft:giant_spruce_taiga_hills"},
        {162, "minecraft:modified_gravelly_mountains"},
        {163, "minecraft:shattered_savanna"},
        {164, "minecraft:shattered_savanna_plateau"},
        {165, "minecraft:eroded_badlands"},
        {166, "minecraft:modified_wooded_badlands_plateau"},
        {167, "minecraft:modified_badlands_plateau"},
        {168, "minecraft:bamboo_jungle"},
        {169, "minecraft:bamboo_jungle_hills"},
        {170, "minecraft:soul_sand_valley"},
        {171, "minecraft:crimson_forest"},
        {172, "minecraft:warped_forest"},
        {173, "minecraft:basalt_deltas"},
        {174, "minecraft:dripstone_caves"},
        {175, "minecraft:lush_caves"},
    };
    for (const auto& [id, name] : known) names[id] = name;
  }
};

constexpr LegacyBiomes kLegacyBiomes;

}  // namespace

// The size test has to come before the lookup. It also turns away negative ids, which become huge
// once cast to unsigned: -1 arrives as 4294967295. Id 127 has a name, 128 is a gap and gives
// nothing. The views point at string literals, so they stay valid for the whole run.
std::optional<std::string_view> legacy_name(std::uint32_t id) {
  if (id >= kLegacyBiomes.names.size() || kLegacyBiomes.names[id].empty()) {
    return std::nullopt;
  }
  return kLegacyBiomes.names[id];
}

std::expected<std::optional<SectionBiomes>, Error> SectionBiomes::from_nbt(const tervane_nbt::Tag& biomes) {
  return detail::section_biomes(detail::TagRef(&biomes));
}

// Three outcomes: nothing when the palette is no list or yields no name, an error when the cell
// data fails to unpack, otherwise the section's biomes.
template <class Node>
std::expected<std::optional<SectionBiomes>, Error> detail::section_biomes(const Node& biomes) {
  const Node list = biomes.get("palette");
  if (!list || list.kind() != tervane_nbt::Kind::List) {
    return std::nullopt;
  }
  SectionBiomes out;
  out.palette.reserve(list.size(), name_room(list.size()));
  // Room for a name that has to be decoded, shared by the entries; each name is pushed before the
  // next one is read.
  std::string scratch;
  for (const Node entry : list.elements()) {
    // An entry without a name is dropped, where a block palette in `decode` puts air in its place.
    if (auto name = palette_name(entry, scratch)) {
      out.palette.push_back(*name);
    }
  }
  if (out.palette.empty()) {
    return std::nullopt;
  }
  // With a single name the whole section has that biome, and "data" is not looked at.
  if (out.palette.size() > 1) {
    const std::uint64_t last = out.palette.size() - 1;
    // Starts out as success, so if the callback does not run, `indices` stays empty and the first
    // biome covers the section.
    std::expected<void, Error> unpacked;
    with_long_array(biomes.get("data"), [&](auto words, std::size_t count) {
      auto& indices = out.indices.emplace();
      // Five names make `last` 4 and each index 3 bits wide: 21 fit in a 64-bit word, so 64 cells
      // take 4 words. Indices do not cross words here, whatever the chunk's data version, and the
      // 4-bit minimum of block states does not apply.
      unpacked = unpack_indices(words, count, bit_length(last), kCells, false, last, indices.data());
    });
    if (!unpacked) {
      return std::unexpected(unpacked.error());
    }
  }
  return std::optional(std::move(out));
}

// The template's body is in this source file, so both node types are instantiated here for
// `decode` in chunk.cpp to link against.
template std::expected<std::optional<SectionBiomes>, Error> detail::section_biomes(const detail::TagRef&);
template std::expected<std::optional<SectionBiomes>, Error> detail::section_biomes(const detail::TagView&);

}  // namespace tervane_anvil
