// Fuzz target of the plug-in's schematic reader: any bytes must read or fail cleanly, and a
// schematic that reads must count its materials or fail with one of the reader's texts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tervane_plugin_litematica/format.hpp"

namespace fuzz_targets {

int materials_fuzz(const std::uint8_t* data, std::size_t size) {
  auto schematic = tervane_plugin_litematica::format::parse(std::span(data, size));
  if (!schematic) return 0;
  auto materials = schematic->materials();
  if (materials) {
    for (const auto& [id, count] : *materials) {
      if (count == 0 || id == "minecraft:air") std::abort();
    }
  }
  if (const auto* regions = schematic->root().get("Regions")) {
    if (const auto* all = regions->get_if<tervane_nbt::Tag::Compound>()) {
      for (const auto& [name, region] : *all) (void)schematic->region_size(name);
    }
  }
  return 0;
}

}  // namespace fuzz_targets
