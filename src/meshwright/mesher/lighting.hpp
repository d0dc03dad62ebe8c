// Block light (from torches, lava and other sources) and sky light (from above), levels 0 to 15,
// spread like the game's over a dense box around all blocks with a one-cell margin. Light is
// judged from block names and a few properties only. Computed once per run, then read-only.
//
//   auto light = LightMap::compute(blocks, {.block_light = true});
//   float b = light->face_brightness(position, Direction::Up);     // 0.05 .. 1
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "meshwright/mesher/grid_box.hpp"
#include "meshwright/types/direction.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher::lighting {

struct LightSettings {
  float min_brightness = 0.05f;
  std::uint8_t sky_level = 15;
  bool block_light = false;
  bool sky_light = false;
};

class LightMap {
 public:
  // Nothing when the blocks lie too far apart for a dense box.
  static std::optional<LightMap> compute(
      const std::vector<std::pair<types::BlockPosition, const types::InputBlock*>>& blocks,
      const LightSettings& settings);

  float face_brightness(types::BlockPosition p, types::Direction d) const;
  bool is_source(types::BlockPosition p) const;
  std::uint8_t block_level(types::BlockPosition p) const;
  std::uint8_t sky_level(types::BlockPosition p) const;
  float min_brightness() const { return settings_.min_brightness; }

 private:
  std::optional<std::size_t> index(std::int64_t x, std::int64_t y, std::int64_t z) const { return box_.index(x, y, z); }

  GridBox box_;
  std::vector<std::uint8_t> block_levels_;
  std::vector<std::uint8_t> sky_levels_;
  std::vector<std::uint8_t> is_source_;
  LightSettings settings_;
};

std::uint8_t block_opacity(const types::InputBlock& block);
std::uint8_t emission_level(const types::InputBlock& block);

}  // namespace meshwright::mesher::lighting
