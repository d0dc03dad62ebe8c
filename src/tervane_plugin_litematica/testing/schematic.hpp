// Small schematics made in tests: regions with a palette and packed block states, written as
// plain tag data the reader accepts.
//
//   auto bytes = schematic({region("Main", {2, 1, 2}, {"minecraft:stone"}, {0, 0, 0, 0})});
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tervane_nbt/tag.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_plugin_litematica/format.hpp"

namespace tervane_plugin_litematica::testing {

using tervane_nbt::Tag;

// Values packed `bits` wide from the low bit of the first long, spanning longs.
inline Tag::LongArray pack(const std::vector<std::uint32_t>& values, unsigned bits) {
  Tag::LongArray longs((values.size() * bits + 63) / 64, 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint64_t bit = i * bits;
    auto& low = reinterpret_cast<std::uint64_t&>(longs[bit / 64]);
    low |= std::uint64_t{values[i]} << (bit % 64);
    if (bit % 64 + bits > 64) {
      reinterpret_cast<std::uint64_t&>(longs[bit / 64 + 1]) |= std::uint64_t{values[i]} >> (64 - bit % 64);
    }
  }
  return longs;
}

struct RegionSpec {
  std::string name;
  format::Size size;
  std::vector<std::string> palette;
  std::vector<std::uint32_t> blocks;  // palette indexes; packed at the palette's width
};

inline Tag region_tag(const RegionSpec& spec) {
  Tag::List palette;
  for (const auto& id : spec.palette) palette.emplace_back(Tag::Compound{{"Name", Tag(id)}});
  return Tag(Tag::Compound{
      {"Size", Tag(Tag::Compound{{"x", Tag(static_cast<std::int32_t>(spec.size.x))},
                                 {"y", Tag(static_cast<std::int32_t>(spec.size.y))},
                                 {"z", Tag(static_cast<std::int32_t>(spec.size.z))}})},
      {"BlockStatePalette", Tag(std::move(palette))},
      {"BlockStates", Tag(pack(spec.blocks, format::bits_for(spec.palette.size())))},
  });
}

inline Tag schematic_tag(const std::vector<RegionSpec>& regions) {
  Tag::Compound all;
  for (const auto& region : regions) all.emplace(region.name, region_tag(region));
  return Tag(Tag::Compound{{"Metadata", Tag(Tag::Compound{})}, {"Regions", Tag(std::move(all))}});
}

inline std::vector<std::uint8_t> schematic(const std::vector<RegionSpec>& regions) {
  return tervane_nbt::to_bytes(schematic_tag(regions));
}

}  // namespace tervane_plugin_litematica::testing
