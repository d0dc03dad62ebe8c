#pragma once
// The map colour tables shared by the world explorer's base maps: block colours and biome tints
// of a few game releases, carried in the program as JSON documents ("version", "data_version",
// "blocks": name to [red, green, blue, kind], "biomes": name to [grass, foliage, water]).
// tools/gen_map_colors makes the documents from the game's textures: a block's colour is the mean
// of its top texture.
//
//   const auto* table = pick(tables(), context.data_version, context.game_version);
//   if (const Block* block = table->block(name)) rgb = table->color(*block, biome);

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tervane_plugin_world_explorer::save::colors {

// Bits of `Block::kind`.
inline constexpr std::uint8_t see_through = 1;  // never the surface of a map column
inline constexpr std::uint8_t grass_tinted = 2;
inline constexpr std::uint8_t foliage_tinted = 4;
inline constexpr std::uint8_t water_tinted = 8;

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Block {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t kind = 0;
  friend bool operator==(const Block&, const Block&) = default;
};

// Grass, foliage and water colours of a biome, each 0xRRGGBB.
struct Tint {
  std::uint32_t grass = 0;
  std::uint32_t foliage = 0;
  std::uint32_t water = 0;
  friend bool operator==(const Tint&, const Tint&) = default;
};

// Looked up by a view of the name, without making a string.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};
template <class T>
using ByName = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

struct Table {
  std::string version;
  std::int32_t data_version = 0;
  ByName<Block> blocks;
  ByName<Tint> biomes;

  // Exact, else the old names "minecraft:grass_path" and "minecraft:grass" under their new ones.
  const Block* block(std::string_view name) const;
  // The block's colour, multiplied by its biome's tint when its kind asks for one; an unknown or
  // absent biome takes the plains tint.
  Rgb color(const Block& block, std::optional<std::string_view> biome) const;
  // The biome's tints: by name, else by the name it had before 1.18, else the plains tints.
  const Tint& tint(std::optional<std::string_view> biome) const;
  static Rgb color(const Block& block, const Tint& tint);
};

using Tables = std::vector<Table>;

// The documents in the order they are stored, oldest release first.
std::span<const std::string_view> embedded_documents();

// One document, or none when it is not JSON or lacks a valid version, data version or blocks;
// members of another shape are skipped.
std::optional<Table> parse(std::string_view document);
// The valid documents sorted by data version, ties in stored order.
Tables build(std::span<const std::string_view> documents);
// The embedded documents, built once for the whole process.
const Tables& tables();

// The table for a world: by data version, else by release name, else the newest. Null only for
// an empty list.
const Table* pick(const Tables& tables, std::optional<std::int32_t> data_version,
                  std::optional<std::string_view> release_name);
inline constexpr std::string_view no_tables = "at least one block colour table is committed";

// "1.21.4" as 1, 21, 4; none for names with a part that is not a number ("24w14a", "1.21-pre1").
std::optional<std::vector<std::uint32_t>> release(std::string_view name);

}  // namespace tervane_plugin_world_explorer::save::colors
