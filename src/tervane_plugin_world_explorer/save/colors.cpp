/*
 * Turns JSON colour documents into tables, chooses one for a world and works out map colours from
 * it. `tables` runs `build` on first use, `build` runs `parse` on each document, and `pick` relies
 * on the ascending order that `build` leaves. A block name goes through `Table::block` to a row
 * and a biome name through `Table::tint` to three packed colours, which the static `color`
 * multiplies into the row. Lookups return pointers and references into the table, so it must
 * outlive them.
 */
#include "tervane_plugin_world_explorer/save/colors.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

namespace tervane_plugin_world_explorer::save::colors {
namespace {

using Json = nlohmann::json;

// Static storage lets `Table::tint` return a reference to this for any table, even one without
// biomes.
constexpr Tint plains_tint{0x91BD59, 0x77AB2F, 0x3F76E4};
constexpr std::string_view namespace_prefix = "minecraft:";

// Biome names the game used before 1.18, under the names it uses now.
constexpr std::pair<std::string_view, std::string_view> old_biomes[] = {
    {"mountains", "windswept_hills"},
    {"mountain_edge", "windswept_hills"},
    {"jungle_edge", "sparse_jungle"},
    {"modified_jungle_edge", "sparse_jungle"},
    {"stone_shore", "stony_shore"},
    {"taiga_hills", "taiga"},
    {"taiga_mountains", "taiga"},
    {"swamp_hills", "swamp"},
    {"snowy_tundra", "snowy_plains"},
    {"snowy_mountains", "snowy_plains"},
    {"desert_hills", "desert"},
    {"desert_lakes", "desert"},
    {"wooded_hills", "forest"},
    {"jungle_hills", "jungle"},
    {"modified_jungle", "jungle"},
    {"wooded_mountains", "windswept_forest"},
    {"giant_tree_taiga", "old_growth_pine_taiga"},
    {"giant_tree_taiga_hills", "old_growth_pine_taiga"},
    {"giant_spruce_taiga", "old_growth_spruce_taiga"},
    {"giant_spruce_taiga_hills", "old_growth_spruce_taiga"},
    {"tall_birch_forest", "old_growth_birch_forest"},
    {"tall_birch_hills", "old_growth_birch_forest"},
    {"badlands_plateau", "badlands"},
    {"modified_badlands_plateau", "badlands"},
    {"wooded_badlands_plateau", "wooded_badlands"},
    {"modified_wooded_badlands_plateau", "wooded_badlands"},
    {"shattered_savanna", "windswept_savanna"},
    {"shattered_savanna_plateau", "windswept_savanna"},
    {"gravelly_mountains", "windswept_gravelly_hills"},
    {"modified_gravelly_mountains", "windswept_gravelly_hills"},
    {"snowy_taiga_hills", "snowy_taiga"},
    {"snowy_taiga_mountains", "snowy_taiga"},
    {"dark_forest_hills", "dark_forest"},
    {"birch_forest_hills", "birch_forest"},
    {"bamboo_jungle_hills", "bamboo_jungle"},
    {"mushroom_field_shore", "mushroom_fields"},
};

// Integers only: 1.0 or "1" are another shape.
template <class T>
std::optional<T> integer(const Json& value, std::uint64_t max) {
  // The parser stores 255 as unsigned and -1 as signed, hence two branches. `is_number_integer` is
  // also true for unsigned values, so this test goes first.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= max) return static_cast<T>(n);
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    // The sign is tested first so that the cast only sees values it leaves unchanged.
    if (n >= 0 && static_cast<std::uint64_t>(n) <= max) return static_cast<T>(n);
  }
  return std::nullopt;
}

// All or nothing: exactly four whole numbers from 0 to 255. Both [1, 2, 3] and [1, 2, 3, 256] give
// none.
std::optional<Block> block_row(const Json& value) {
  if (!value.is_array() || value.size() != 4) return std::nullopt;
  std::uint8_t channels[4]{};
  for (std::size_t i = 0; i < 4; ++i) {
    auto channel = integer<std::uint8_t>(value[i], 255);
    if (!channel) return std::nullopt;
    channels[i] = *channel;
  }
  return Block{channels[0], channels[1], channels[2], channels[3]};
}

// Accepts the full 32-bit range; bits above the low 24 are stored but masked away in `tinted`.
std::optional<Tint> biome_row(const Json& value) {
  if (!value.is_array() || value.size() != 3) return std::nullopt;
  std::uint32_t tints[3]{};
  for (std::size_t i = 0; i < 3; ++i) {
    auto tint = integer<std::uint32_t>(value[i], std::numeric_limits<std::uint32_t>::max());
    if (!tint) return std::nullopt;
    tints[i] = *tint;
  }
  return Tint{tints[0], tints[1], tints[2]};
}

// Multiplies before dividing, since 63 / 255 alone would be 0 in integers. The product is at most
// 65025 and the quotient is cut, not rounded: 128 * 144 / 255 gives 72. A tint part of 255 keeps
// the channel as it is.
std::uint8_t tinted(std::uint32_t tint, int shift, std::uint8_t channel) {
  return static_cast<std::uint8_t>(((tint >> shift) & 0xFF) * channel / 255);
}

}  // namespace

// The exact name wins, so a table that lists "minecraft:grass" itself keeps that row. Null means
// the name is unknown.
const Block* Table::block(std::string_view name) const {
  if (auto found = blocks.find(name); found != blocks.end()) return &found->second;
  if (blocks.empty()) return nullptr;
  std::string_view renamed;
  if (name == "minecraft:grass_path") {
    renamed = "minecraft:dirt_path";
  } else if (name == "minecraft:grass") {
    renamed = "minecraft:short_grass";
  } else {
    return nullptr;
  }
  auto found = blocks.find(renamed);
  return found == blocks.end() ? nullptr : &found->second;
}

const Tint& Table::tint(std::optional<std::string_view> biome) const {
  if (!biome) return plains_tint;
  if (auto found = biomes.find(*biome); found != biomes.end()) return found->second;
  // `old_biomes` holds bare names, so only a prefixed name is translated: "minecraft:mountains" is
  // retried as "minecraft:windswept_hills", while "mountains" takes the plains tint.
  if (!biome->starts_with(namespace_prefix)) return plains_tint;
  const auto bare = biome->substr(namespace_prefix.size());
  for (const auto& [old_name, new_name] : old_biomes) {
    if (old_name != bare) continue;
    std::string current(namespace_prefix);
    current += new_name;
    auto renamed = biomes.find(current);
    return renamed != biomes.end() ? renamed->second : plains_tint;
  }
  return plains_tint;
}

// Looks the biome up only when a tint bit is set. The see-through bit is not one, so kind 1 gives
// the stored colour just as kind 0 does.
Rgb Table::color(const Block& block, std::optional<std::string_view> biome) const {
  const bool tinted = (block.kind & (grass_tinted | foliage_tinted | water_tinted)) != 0;
  return tinted ? color(block, tint(biome)) : Rgb{block.red, block.green, block.blue};
}

// The first matching bit wins, in the order grass, foliage, water: a kind of 6 takes the grass
// tint.
Rgb Table::color(const Block& block, const Tint& tint) {
  std::uint32_t value = 0;
  if ((block.kind & grass_tinted) != 0) {
    value = tint.grass;
  } else if ((block.kind & foliage_tinted) != 0) {
    value = tint.foliage;
  } else if ((block.kind & water_tinted) != 0) {
    value = tint.water;
  } else {
    return Rgb{block.red, block.green, block.blue};
  }
  return Rgb{tinted(value, 16, block.red), tinted(value, 8, block.green), tinted(value, 0, block.blue)};
}

std::optional<Table> parse(std::string_view document) {
  // With exceptions turned off, malformed text comes back as a discarded value.
  const Json root = Json::parse(document, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  const auto version = root.find("version");
  const auto data_version = root.find("data_version");
  const auto blocks = root.find("blocks");
  if (version == root.end() || !version->is_string()) return std::nullopt;
  // An array is refused because `items` would hand out its indices as block names.
  if (data_version == root.end() || blocks == root.end() || !blocks->is_object()) return std::nullopt;
  // `integer` refuses negatives, which are allowed here, so the range is checked separately. It is
  // checked at 64 bits before narrowing: 2147483648 leaves this empty instead of wrapping.
  std::optional<std::int32_t> number;
  constexpr auto least = std::numeric_limits<std::int32_t>::min();
  constexpr auto most = std::numeric_limits<std::int32_t>::max();
  if (data_version->is_number_unsigned()) {
    if (data_version->get<std::uint64_t>() <= std::uint64_t{most}) number = data_version->get<std::int32_t>();
  } else if (data_version->is_number_integer()) {
    const auto n = data_version->get<std::int64_t>();
    if (n >= least && n <= most) number = static_cast<std::int32_t>(n);
  }
  if (!number) return std::nullopt;

  Table table;
  table.version = version->get<std::string>();
  table.data_version = *number;
  table.blocks.reserve(blocks->size());
  for (const auto& [name, value] : blocks->items()) {
    // A malformed row costs only its own name, not the document.
    if (auto row = block_row(value)) table.blocks.emplace(name, *row);
  }
  // Biomes are optional; without them each lookup ends at the plains tint.
  if (const auto biomes = root.find("biomes"); biomes != root.end() && biomes->is_object()) {
    for (const auto& [name, value] : biomes->items()) {
      if (auto row = biome_row(value)) table.biomes.emplace(name, *row);
    }
  }
  return table;
}

Tables build(std::span<const std::string_view> documents) {
  Tables out;
  for (std::string_view document : documents) {
    if (auto table = parse(document)) out.push_back(std::move(*table));
  }
  // The projection compares data versions alone. `pick` takes the front as oldest and the back as
  // newest, so it depends on this sort.
  std::ranges::stable_sort(out, {}, &Table::data_version);
  return out;
}

const Tables& tables() {
  // A local static is initialised once, even when threads race for the first call.
  static const Tables built = build(embedded_documents());
  return built;
}

// Needs `tables` in ascending order. A data version decides alone; the release name is read only
// without one.
const Table* pick(const Tables& tables, std::optional<std::int32_t> data_version,
                  std::optional<std::string_view> release_name) {
  if (tables.empty()) return nullptr;
  if (data_version) {
    // Starting at the oldest gives a world older than all the tables a result too.
    const Table* chosen = &tables.front();
    for (const Table& table : tables) {
      // The last match wins: with tables 4189 and 5023, version 4300 keeps the first and 9999
      // moves on to the second.
      if (table.data_version <= *data_version) chosen = &table;
    }
    return chosen;
  }
  if (!release_name) return &tables.back();
  const auto wanted = release(*release_name);
  if (!wanted) return &tables.back();
  // Goes from newest to oldest and compares number by number, so 1.21.4 is below 1.21.10. A table
  // whose own version does not parse is passed over.
  for (auto table = tables.rbegin(); table != tables.rend(); ++table) {
    const auto own = release(table->version);
    if (own && *own <= *wanted) return &*table;
  }
  return &tables.front();
}

std::optional<std::vector<std::uint32_t>> release(std::string_view name) {
  std::vector<std::uint32_t> parts;
  while (true) {
    const auto dot = name.find('.');
    std::string_view part = name.substr(0, dot);
    // `from_chars` takes no leading plus, so one is removed by hand.
    if (part.starts_with('+')) part.remove_prefix(1);
    std::uint32_t value = 0;
    const auto* end = part.data() + part.size();
    const auto [at, error] = std::from_chars(part.data(), end, value);
    // `at != end` catches "21-pre1", where the digits stop early; the error code catches overflow
    // and a minus sign.
    if (part.empty() || error != std::errc{} || at != end) return std::nullopt;
    parts.push_back(value);
    if (dot == std::string_view::npos) break;
    // After a trailing dot the name is empty, and the next round refuses it.
    name.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace tervane_plugin_world_explorer::save::colors
