#pragma once
// The schematic document: metadata, one default region (named "Main" when new), further regions
// by name, and definition regions. Lookups visit the default region first, then the other regions
// in ascending byte order of their names; an earlier region wins.
//
//   UniversalSchematic schematic("Castle");
//   schematic.set_block(100, 64, -20, BlockState("minecraft:stone"));  // moves the empty start region
//   schematic.set_block_str(0, 0, 0, "minecraft:chest[facing=north]{signal=3}");
//   const BlockState* block = schematic.get_block(100, 64, -20);

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelvara/dataconverter/loss.hpp"
#include "kelvara/definition_region.hpp"
#include "kelvara/metadata.hpp"
#include "kelvara/nbt.hpp"
#include "kelvara/region.hpp"

namespace kelvara::universal_schematic {

using block_state::BlockState;
using bounding_box::BoundingBox;
using bounding_box::IVec3;
using region::Region;

// A parsed block string: the state and, when the string carried block-entity data, that data.
struct ParsedBlock {
  BlockState state;
  std::shared_ptr<const nbt::NbtMap> nbt;
};

class UniversalSchematic {
 public:
  explicit UniversalSchematic(std::string name);

  // Files `region` under its name: the default region's name replaces the default region; a name
  // already taken answers false and drops the region.
  bool add_region(Region region);
  Region* get_region_mut(std::string_view name);
  std::unordered_map<std::string, const Region*> get_all_regions() const;
  // The other regions (not the default one) by ascending name.
  std::vector<const Region*> sorted_named_regions() const;
  // The default region, then the others in the order they were added (a file's order).
  std::vector<const Region*> regions_in_added_order() const;
  const BlockState* get_block(std::int32_t x, std::int32_t y, std::int32_t z) const;
  // Writes into the default region. The first write into a document whose default region is still
  // an empty single cell moves that region to the position.
  bool set_block(std::int32_t x, std::int32_t y, std::int32_t z, const BlockState& block);
  const block_entity::generic::BlockEntity* get_block_entity(IVec3 position) const;
  BoundingBox get_bounding_box() const;
  // All regions merged into one, earlier regions winning; the document is not changed.
  Region get_merged_region() const;
  std::vector<entity::Entity> get_entities_as_list() const;

  // Block strings (block_string.cpp): name[k=v,...]{nbt}, always into the default region.
  bool set_block_str(std::int32_t x, std::int32_t y, std::int32_t z, std::string_view text);
  std::expected<bool, std::string> try_set_block_str(std::int32_t x, std::int32_t y, std::int32_t z,
                                                     std::string_view text);
  std::expected<bool, std::string> set_block_from_string(std::int32_t x, std::int32_t y, std::int32_t z,
                                                         std::string_view text);
  std::expected<ParsedBlock, std::string> parse_block_string_cached(std::string_view text);
  static std::expected<std::pair<BlockState, std::optional<nbt::NbtMap>>, std::string> parse_block_string(
      std::string_view text);

  // Brings every region's palette, block entities and entities from the schematic's data version
  // (else `mc_version`, else 4790) to `target` and records `target` as both; a downgrade answers
  // what it could not carry back (dataconverter/apply.cpp).
  std::vector<dataconverter::loss::LossEntry> convert_to_data_version(std::int32_t target);

  metadata::Metadata metadata;
  Region default_region;
  std::string default_region_name = "Main";
  std::unordered_map<std::string, Region> other_regions;
  // The names of `other_regions` in the order `add_region` filed them; written back in it.
  std::vector<std::string> other_region_order;
  std::map<std::string, definition_region::DefinitionRegion> definition_regions;
  std::unordered_map<std::string, ParsedBlock> block_string_cache;

 private:
  // The empty single-cell default region is moved to (x, y, z) before the first write.
  void place_fresh_default_region(std::int32_t x, std::int32_t y, std::int32_t z);
  template <class F>
  void for_each_region(F&& visit) const;
};

// The 128-bit value of a UUID text (hyphens anywhere, exactly 32 hex digits otherwise).
struct Uuid128 {
  std::uint64_t most = 0;
  std::uint64_t least = 0;
  static std::optional<Uuid128> parse(std::string_view text);
  friend bool operator==(const Uuid128&, const Uuid128&) = default;
};

}  // namespace kelvara::universal_schematic
