// The plug-in's own reader of Litematica schematics: region sizes for the placement outlines,
// and the material list (blocks counted per id, air left out) for the schematics tab.
//
//   auto schematic = parse(bytes);                 // gzip or plain tag data with "Metadata"
//   auto counts = schematic->materials();          // "minecraft:stone" → 1200, ...
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tervane_nbt/tag.hpp"

namespace tervane_plugin_litematica::format {

// Blocks in one region at most: 2^26.
inline constexpr std::uint64_t largest_region = 67'108'864;

struct Size {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;
  bool operator==(const Size&) const = default;
};

using Materials = std::map<std::string, std::uint64_t, std::less<>>;

class Litematic {
 public:
  explicit Litematic(tervane_nbt::Tag root) : root_(std::move(root)) {}
  std::optional<Size> region_size(std::string_view region) const;
  std::expected<Materials, std::string> materials() const;
  const tervane_nbt::Tag& root() const { return root_; }

 private:
  tervane_nbt::Tag root_;
};

std::expected<Litematic, std::string> parse(std::span<const std::uint8_t> bytes);
// Bits a palette of `entries` is packed with: enough for entries − 1, at least 2.
unsigned bits_for(std::size_t entries);

}  // namespace tervane_plugin_litematica::format
