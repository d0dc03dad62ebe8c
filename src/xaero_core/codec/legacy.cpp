/*
 * Maps old numeric block and biome ids to names and builds a minimal state record for a block
 * name. Block names come from the embedded bytes: `table` runs `parse` over them once, and
 * `block_name` then looks ids up in the shared result. Biome names come from an array filled at
 * compile time. The lookups do not fail: an id without a name falls back to air or plains.
 */
#include "xaero_core/codec/legacy.hpp"

#include <array>
#include <utility>

#include "tervane_text/utf8.hpp"
#include "xaero_core/codec/detail/embedded_table.hpp"

namespace xaero_core::codec::legacy {
namespace {

constexpr std::size_t kEntries = 4096;
constexpr std::string_view kAir = "minecraft:air";
constexpr std::string_view kPlains = "minecraft:plains";

// Indexed directly by biome id. Every slot starts as plains and the rows then overwrite the ids
// they list, so a gap such as 1 or 60 keeps plains without a row of its own.
struct BiomeTable {
  std::array<std::string_view, 183> names{};
  constexpr BiomeTable() {
    for (auto& n : names) n = kPlains;
    constexpr std::pair<std::uint32_t, std::string_view> rows[] = {
        {0, "minecraft:ocean"},
        {2, "minecraft:desert"},
        {3, "minecraft:windswept_hills"},
        {4, "minecraft:forest"},
        {5, "minecraft:taiga"},
        {6, "minecraft:swamp"},
        {7, "minecraft:river"},
        {8, "minecraft:nether_wastes"},
        {9, "minecraft:the_end"},
        {10, "minecraft:frozen_ocean"},
        {11, "minecraft:frozen_river"},
        {12, "minecraft:snowy_plains"},
        {13, "minecraft:snowy_plains"},
        {14, "minecraft:mushroom_fields"},
        {15, "minecraft:mushroom_fields"},
        {16, "minecraft:beach"},
        {17, "minecraft:desert"},
        {18, "minecraft:forest"},
        {19, "minecraft:taiga"},
        {20, "minecraft:windswept_hills"},
        {21, "minecraft:jungle"},
        {22, "minecraft:jungle"},
        {23, "minecraft:sparse_jungle"},
        {24, "minecraft:deep_ocean"},
        {25, "minecraft:stony_shore"},
        {26, "minecraft:snowy_beach"},
        {27, "minecraft:birch_forest"},
        {28, "minecraft:birch_forest"},
        {29, "minecraft:dark_forest"},
        {30, "minecraft:snowy_taiga"},
        {31, "minecraft:snowy_taiga"},
        {32, "minecraft:old_growth_pine_taiga"},
        {33, "minecraft:old_growth_pine_taiga"},
        {34, "minecraft:windswept_forest"},
        {35, "minecraft:savanna"},
        {36, "minecraft:savanna_plateau"},
        {37, "minecraft:badlands"},
        {38, "minecraft:wooded_badlands"},
        {39, "minecraft:badlands"},
        {40, "minecraft:small_end_islands"},
        {41, "minecraft:end_midlands"},
        {42, "minecraft:end_highlands"},
        {43, "minecraft:end_barrens"},
        {44, "minecraft:warm_ocean"},
        {45, "minecraft:lukewarm_ocean"},
        {46, "minecraft:cold_ocean"},
        {47, "minecraft:warm_ocean"},
        {48, "minecraft:deep_lukewarm_ocean"},
        {49, "minecraft:deep_cold_ocean"},
        {50, "minecraft:deep_frozen_ocean"},
        {127, "minecraft:the_void"},
        {129, "minecraft:sunflower_plains"},
        {130, "minecraft:desert"},
        {131, "minecraft:windswept_gravelly_hills"},
        {132, "minecraft:flower_forest"},
        {133, "minecraft:taiga"},
        {134, "minecraft:swamp"},
        {140, "minecraft:ice_spikes"},
        {149, "minecraft:jungle"},
        {151, "minecraft:sparse_jungle"},
        {155, "minecraft:old_growth_birch_forest"},
        {156, "minecraft:old_growth_birch_forest"},
        {157, "minecraft:dark_forest"},
        {158, "minecraft:snowy_taiga"},
        {160, "minecraft:old_growth_spruce_taiga"},
        {161, "minecraft:old_growth_spruce_taiga"},
        {162, "minecraft:windswept_gravelly_hills"},
        {163, "minecraft:windswept_savanna"},
        {164, "minecraft:windswept_savanna"},
        {165, "minecraft:eroded_badlands"},
        {166, "minecraft:wooded_badlands"},
        {167, "minecraft:badlands"},
        {168, "minecraft:bamboo_jungle"},
        {169, "minecraft:bamboo_jungle"},
        {170, "minecraft:soul_sand_valley"},
        {171, "minecraft:crimson_forest"},
        {172, "minecraft:warped_forest"},
        {173, "minecraft:basalt_deltas"},
        {174, "minecraft:dripstone_caves"},
        {175, "minecraft:lush_caves"},
        {177, "minecraft:meadow"},
        {178, "minecraft:grove"},
        {179, "minecraft:snowy_slopes"},
        {180, "minecraft:frozen_peaks"},
        {181, "minecraft:jagged_peaks"},
        {182, "minecraft:stony_peaks"},
    };
    // `kBiomes` is constexpr, so a row with an id above 182 would be an out-of-range write during
    // constant evaluation and stop the build. The array size must grow together with the rows.
    for (const auto& [id, name] : rows) names[id] = name;
  }
};

constexpr BiomeTable kBiomes;

}  // namespace

// The returned view points into `names` or at a literal, so it must not outlive this table. For
// example 0x1001 splits into block 1 and data 1, giving entry 1 * 16 + 1 = 17.
std::string_view LegacyBlocks::block_name(std::uint32_t stored_id) const {
  // Only the low 16 bits carry an id. Anything above them is refused here, as the masks below
  // would drop it silently.
  if (stored_id > 0xFFFF) {
    return kAir;
  }
  const std::uint32_t block = stored_id & 0xFFF;
  const std::uint32_t data = (stored_id >> 12) & 0xF;
  const std::uint32_t index = block * 16 + data;
  // `parse` does not compare entries with the number of names, so both steps are bounded here.
  // Block ids from 256 up give an index of at least 4096, past the end of a full table.
  if (index < ids.size() && ids[index] != kNoName && ids[index] < names.size()) {
    return names[ids[index]];
  }
  return kAir;
}

// Layout, big-endian throughout: four magic bytes, a two-byte name count, each name with a
// two-byte length, then exactly 4096 two-byte entries. Data that ends early gives nothing rather
// than a partial table; bytes after the last entry are ignored.
std::optional<LegacyBlocks> parse(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 6 || bytes[0] != 'X' || bytes[1] != 'L' || bytes[2] != 'B' || bytes[3] != '1') {
    return std::nullopt;
  }
  std::size_t pos = 4;
  auto u16 = [&]() -> std::optional<std::uint16_t> {
    // `pos` never passes the end, as each advance is checked first, so this subtraction cannot
    // wrap.
    if (bytes.size() - pos < 2) return std::nullopt;
    auto v = static_cast<std::uint16_t>((bytes[pos] << 8) | bytes[pos + 1]);
    pos += 2;
    return v;
  };
  // Dereferenced unchecked because the size test above guarantees the two bytes after the magic.
  const std::uint16_t count = *u16();
  LegacyBlocks table;
  table.names.reserve(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    auto length = u16();
    if (!length || bytes.size() - pos < *length) {
      return std::nullopt;
    }
    const auto name = bytes.subspan(pos, *length);
    table.names.push_back(
        tervane_text::lossy_utf8(std::string_view(reinterpret_cast<const char*>(name.data()), name.size())));
    pos += *length;
  }
  table.ids.reserve(kEntries);
  for (std::size_t i = 0; i < kEntries; ++i) {
    auto entry = u16();
    if (!entry) {
      return std::nullopt;
    }
    table.ids.push_back(*entry);
  }
  return table;
}

const LegacyBlocks& table() {
  // A function-local static: initialised once, safely across threads, on first use.
  static const LegacyBlocks loaded = [] {
    if (auto parsed = parse(detail::embedded_legacy_blocks())) {
      return std::move(*parsed);
    }
    // The fallback keeps the full 4096 entries, each marked as unnamed, so `ids` has its usual
    // size and lookups end in air.
    return LegacyBlocks{{}, std::vector<std::uint16_t>(kEntries, kNoName)};
  }();
  return loaded;
}

// The fixed head is 10 bytes: a compound with an empty name, then a string entry called "Name".
// The two-byte length, the text and the closing end tag follow, so "minecraft:air" with its 13
// bytes gives 26. The length field limits `name` to 65535 bytes.
std::vector<std::uint8_t> synth_state_nbt(std::string_view name) {
  constexpr std::uint8_t head[] = {0x0A, 0x00, 0x00, 0x08, 0x00, 0x04, 'N', 'a', 'm', 'e'};
  std::vector<std::uint8_t> out;
  out.reserve(sizeof(head) + 3 + name.size());
  out.assign(std::begin(head), std::end(head));
  out.push_back(static_cast<std::uint8_t>((name.size() >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(name.size() & 0xFF));
  for (char c : name) out.push_back(static_cast<std::uint8_t>(c));
  out.push_back(0x00);
  return out;
}

std::string_view biome_name(std::uint32_t id) { return id < kBiomes.names.size() ? kBiomes.names[id] : kPlains; }

}  // namespace xaero_core::codec::legacy
