// The block catalogue of one baked pack: which block ids it knows, which properties each block
// has, and which values a property may take. Built from the baked blockstates alone, so a
// bundle can answer it without extracting images (`Bundle::catalog`).
//
//   BlockCatalog catalog = BlockCatalog::from_blockstates(pack.assets.blockstates);
//   if (const Values* facing = catalog.property("minecraft:oak_stairs", "facing"))
//     keep = facing->allows("north");
//
// A property named by variant keys knows exactly their values; one named by a multipart
// condition is open to any value. Lookups are exact: "stone" is not "minecraft:stone". Built by
// one thread, read-only afterwards.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "tervane_block_assets/blockstate_record.hpp"

namespace tervane_block_assets {

struct Values {
  bool open = false;
  std::set<std::string, std::less<>> known;  // when not open

  bool allows(std::string_view value) const { return open || known.contains(value); }
  bool operator==(const Values&) const = default;
};

class BlockCatalog {
 public:
  using Properties = std::map<std::string, Values, std::less<>>;

  static BlockCatalog from_blockstates(const std::map<std::string, BakedBlockstate>& blockstates);

  bool has_block(std::string_view block) const { return blocks_.contains(block); }
  const Values* property(std::string_view block, std::string_view name) const;
  // Block ids in byte order with their properties.
  const std::map<std::string, Properties, std::less<>>& blocks() const { return blocks_; }

  void add_variant(std::string_view block, std::string_view key);
  void add_condition(std::string_view block, const Condition& condition);
  void add_open_property(std::string_view block, std::string_view name);

 private:
  Properties& entry(std::string_view block);
  std::map<std::string, Properties, std::less<>> blocks_;
};

}  // namespace tervane_block_assets
