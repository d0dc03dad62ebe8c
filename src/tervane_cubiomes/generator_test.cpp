/*
 * Pins the biome colour table at chosen ids, including both ends of its range, by reading three
 * consecutive bytes per id and comparing them with literal colours.
 */
#include "tervane_cubiomes/generator.hpp"

#include <array>

#include <gtest/gtest.h>

namespace tervane_cubiomes::generator {
namespace {

std::array<int, 3> color_of(int id) {
  const auto table = biome_colors();
  // Id 168 starts at byte 504, and id 255 at 765, which makes its blue byte the last of the 768.
  const auto at = static_cast<std::size_t>(id) * 3;
  return {table[at], table[at + 1], table[at + 2]};
}

TEST(BiomeColors, LegacyIdsHaveTheirColoursAndOtherIdsAreGrey) {
  const std::pair<int, std::array<int, 3>> cases[] = {
      {0, {0x00, 0x00, 0x70}},    // ocean
      {1, {0x8D, 0xB3, 0x60}},    // plains
      {8, {0xBF, 0x3B, 0x3B}},    // nether wastes
      {168, {0x76, 0x8E, 0x14}},  // bamboo jungle
      {175, {0xDF, 0x96, 0x34}},  // lush caves, the newest legacy id
      {176, {128, 128, 128}},    {255, {128, 128, 128}},
  };
  for (const auto& [id, rgb] : cases) EXPECT_EQ(color_of(id), rgb) << id;
}

}  // namespace
}  // namespace tervane_cubiomes::generator
