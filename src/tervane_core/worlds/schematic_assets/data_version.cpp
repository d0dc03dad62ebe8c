/*
 * Parses the bytes as a tag tree, gzipped or not, and probes three places in a fixed order, moving
 * on only while no integer has been found. The range check comes after the search, so an
 * out-of-range value ends in nothing and not in a look at the next place.
 */
#include "tervane_core/worlds/schematic_assets/data_version.hpp"

#include <limits>

#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/tag.hpp"

namespace tervane_core::worlds::schematic_assets {

namespace {

// Widens every integer width to 64 bits, so `data_version` can check the range before it narrows.
// A null tag or one of another type gives nothing.
std::optional<std::int64_t> integer_of(const tervane_nbt::Tag* tag) {
  if (!tag) return std::nullopt;
  if (const auto* value = tag->get_if<std::int8_t>()) return *value;
  if (const auto* value = tag->get_if<std::int16_t>()) return *value;
  if (const auto* value = tag->get_if<std::int32_t>()) return *value;
  if (const auto* value = tag->get_if<std::int64_t>()) return *value;
  return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> data_version(std::span<const std::uint8_t> bytes) {
  auto root = tervane_nbt::parse_maybe_gzip(bytes);
  if (!root) return std::nullopt;
  std::optional<std::int64_t> found = integer_of(root->at({"MinecraftDataVersion"}));
  if (!found) found = integer_of(root->at({"DataVersion"}));
  if (!found) found = integer_of(root->at({"Schematic", "DataVersion"}));
  // A `MinecraftDataVersion` of 0 counts as found above, so it is refused here even if
  // `DataVersion` holds 3953.
  if (!found || *found < 1 || *found > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*found);
}

}  // namespace tervane_core::worlds::schematic_assets
