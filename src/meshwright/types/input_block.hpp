// The records through which blocks enter the mesher: a block cell, one block state, and the
// source that hands them over.
//
//   InputBlock stairs = InputBlock::make("minecraft:oak_stairs").with_property("facing", "east");
//   stairs.block_id();                                        // "oak_stairs"
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace meshwright::types {

struct BlockPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t z = 0;
  bool operator==(const BlockPosition&) const = default;
};

struct BlockPositionHash {
  std::size_t operator()(const BlockPosition& p) const noexcept {
    auto h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.y)) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
    h ^= static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.z)) * 0x165667B19E3779F9ull + (h >> 32);
    return static_cast<std::size_t>(h);
  }
};

using Properties = std::unordered_map<std::string, std::string>;

struct InputBlock {
  std::string name;
  Properties properties;

  static InputBlock make(std::string name) { return InputBlock{std::move(name), {}}; }
  InputBlock with_property(std::string key, std::string value) && {
    properties.insert_or_assign(std::move(key), std::move(value));
    return std::move(*this);
  }
  // The name without its namespace: after the first colon, up to the next one.
  std::string_view block_id() const;
  bool operator==(const InputBlock&) const = default;
};

struct Bounds {
  std::array<float, 3> min{};
  std::array<float, 3> max{};
};

// Hands blocks to `Mesher::mesh`; the blocks stay borrowed while the mesher runs.
class BlockSource {
 public:
  virtual ~BlockSource() = default;
  virtual void iter_blocks(const std::function<void(BlockPosition, const InputBlock&)>& visit) const = 0;
  virtual Bounds bounds() const = 0;
};

}  // namespace meshwright::types
