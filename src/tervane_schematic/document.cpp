/*
 * Wraps the litematic reader and writer so that a failure of either reaches callers as one Error
 * holding the library's message, and answers which regions count, in what order, and whether their
 * boxes meet.
 */
#include "tervane_schematic/document.hpp"

#include "kelvara/formats/litematic.hpp"

namespace tervane_schematic::document {

namespace litematic = kelvara::formats::litematic;

std::expected<UniversalSchematic, Error> load_litematic(std::span<const std::uint8_t> bytes) {
  auto schematic = litematic::from_litematic(bytes);
  if (!schematic) return std::unexpected(Error(schematic.error().message()));
  return std::move(*schematic);
}

std::expected<std::vector<std::uint8_t>, Error> to_litematic_bytes(const UniversalSchematic& schematic) {
  auto bytes = litematic::to_litematic(schematic);
  if (!bytes) return std::unexpected(Error(bytes.error().message()));
  return std::move(*bytes);
}

namespace {

// Size and air alone are not enough: a single air cell that holds an entity or a block entity
// carries data and must stay in the list.
bool is_placeholder(const Region& region) {
  return region.size.x == 1 && region.size.y == 1 && region.size.z == 1 && region.non_air_count == 0 &&
         region.entities.empty() && region.block_entities.empty();
}

}  // namespace

// The pointers lead into the given schematic, so they are valid only while it lives and its
// regions stay in place.
std::vector<const Region*> regions_in_precedence(const UniversalSchematic& schematic) {
  std::vector<const Region*> regions;
  if (!is_placeholder(schematic.default_region)) regions.push_back(&schematic.default_region);
  for (const Region* region : schematic.sorted_named_regions()) regions.push_back(region);
  return regions;
}

bool regions_overlap(std::span<const Region* const> regions) {
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const auto& a = regions[i]->bounding_box;
    for (std::size_t j = i + 1; j < regions.size(); ++j) {
      const auto& b = regions[j]->bounding_box;
      // Two boxes meet only if their ranges meet on all three axes. The bounds are inclusive, so x
      // ranges 0 to 4 and 4 to 7 share x = 4.
      if (b.min.x <= a.max.x && a.min.x <= b.max.x && b.min.y <= a.max.y && a.min.y <= b.max.y && b.min.z <= a.max.z &&
          a.min.z <= b.max.z)
        return true;
    }
  }
  return false;
}

std::optional<std::int32_t> recorded_data_version(const UniversalSchematic& schematic) {
  if (schematic.metadata.data_version) return schematic.metadata.data_version;
  return schematic.metadata.mc_version;
}

}  // namespace tervane_schematic::document
