#pragma once
// Litematica schematics (.litematic): gzip-compressed tag data holding named regions of packed
// palette indices with their block entities and entities, plus metadata. Reading works under
// `DecodeLimits` (the defaults with `from_litematic`); every failure is one `FormatError`, and no
// partial schematic is ever returned. Writing compacts every region to its content first.
//
//   auto schematic = kelvara::formats::litematic::from_litematic(bytes);
//   if (!schematic) show(schematic.error().message());   // "io error: NBT depth limit exceeded"
//   auto saved = kelvara::formats::litematic::to_litematic(*schematic);

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "kelvara/formats/error.hpp"
#include "kelvara/formats/limits.hpp"
#include "kelvara/universal_schematic.hpp"

namespace kelvara::formats::litematic {

std::expected<universal_schematic::UniversalSchematic, FormatError> from_litematic(std::span<const std::uint8_t> bytes);
std::expected<universal_schematic::UniversalSchematic, FormatError> from_litematic_bounded(
    std::span<const std::uint8_t> bytes, const limits::DecodeLimits& limits);

// gzip level 3.
std::expected<std::vector<std::uint8_t>, FormatError> to_litematic(
    const universal_schematic::UniversalSchematic& schematic);
std::expected<std::vector<std::uint8_t>, FormatError> to_litematic_with_compression(
    const universal_schematic::UniversalSchematic& schematic, std::uint32_t level);

}  // namespace kelvara::formats::litematic
