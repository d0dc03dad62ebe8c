// Greedy merging: unshaded faces of single full cubes are collected per direction and slice
// instead of being drawn, and runs of identical neighbours merge into rectangles whose texture
// repeats once per block.
//
//   GreedyMesher greedy;
//   greedy.add_face(position, Direction::Up, face, translucent);
//   for (const MergedQuad& quad : std::move(greedy).merge()) draw(quad);
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "meshwright/types/direction.hpp"
#include "meshwright/types/input_block.hpp"

namespace meshwright::mesher::greedy {

struct GreedyFace {
  std::string texture{};
  std::array<std::uint8_t, 4> color{};  // tint times light, 0..255
  std::array<std::uint8_t, 4> ao{3, 3, 3, 3};
  std::uint8_t light_level = 15;
  bool translucent = false;
};

struct MergedQuad {
  std::string texture{};
  types::Direction direction = types::Direction::Up;
  std::int32_t slice = 0;
  std::int32_t u = 0;
  std::int32_t v = 0;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::array<std::uint8_t, 4> color{};
  std::array<std::uint8_t, 4> ao{3, 3, 3, 3};
  bool translucent = false;
};

class GreedyMesher {
 public:
  void add_face(types::BlockPosition position, types::Direction direction, GreedyFace face, bool translucent);
  std::vector<MergedQuad> merge() &&;

 private:
  struct CellHash {
    std::size_t operator()(const std::pair<std::int32_t, std::int32_t>& c) const noexcept {
      return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.first)) << 32) |
                                        static_cast<std::uint32_t>(c.second));
    }
  };
  using Slice = std::unordered_map<std::pair<std::int32_t, std::int32_t>, GreedyFace, CellHash>;
  std::array<std::map<std::int32_t, Slice>, 6> faces_{};
};

}  // namespace meshwright::mesher::greedy
