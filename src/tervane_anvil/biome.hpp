#pragma once
// Biomes of a chunk section (4 x 4 x 4 cells by palette), and the names of the numeric biome ids
// that chunks stored before the game named its biomes.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_anvil/error.hpp"
#include "tervane_anvil/palette.hpp"
#include "tervane_nbt/tag.hpp"

namespace tervane_anvil {

struct SectionBiomes {
  // Written out, so that making one (once for every section decoded) does not zero all of it
  // first, the room of the 64 cells with it.
  SectionBiomes() {}

  // At least one name.
  Palette palette;
  // Nothing, or 64 palette indices in the order (y / 4) * 16 + (z / 4) * 4 + (x / 4); nothing
  // means the whole section has the first biome.
  std::optional<std::array<std::uint16_t, 64>> indices;

  // Nothing for a section whose "biomes" holds no usable palette.
  [[nodiscard]] static std::expected<std::optional<SectionBiomes>, Error> from_nbt(const tervane_nbt::Tag& biomes);

  friend bool operator==(const SectionBiomes&, const SectionBiomes&) = default;
};

// "minecraft:plains" for 1; nothing for ids the game never used.
std::optional<std::string_view> legacy_name(std::uint32_t id);

}  // namespace tervane_anvil
