#pragma once
// One block as a schematic stores it: a name ("minecraft:oak_stairs") and an ordered list of
// property pairs. States compare and hash with the pairs in list order, so [a=1,b=2] and
// [b=2,a=1] are different palette entries; only `with_properties` and `from_nbt` sort by key.
//
//   BlockState stairs = BlockState("minecraft:oak_stairs").with_property("facing", "north");
//   stairs.text();  // "minecraft:oak_stairs[facing=north]"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_nbt/tag.hpp"

namespace kelvara::block_state {

class BlockState {
 public:
  using Properties = std::vector<std::pair<std::string, std::string>>;

  BlockState() = default;
  explicit BlockState(std::string name) : name(std::move(name)) {}

  // Sets the first pair with `key` in place, or appends one.
  BlockState with_property(std::string_view key, std::string_view value) &&;
  void set_property(std::string_view key, std::string_view value);
  std::optional<std::string_view> get_property(std::string_view key) const;
  // Replaces every property with `pairs`, stably sorted by key.
  BlockState with_properties(Properties pairs) &&;

  // name, or name[k=v,k=v].
  std::string text() const;
  // {"Name": name, "Properties": {k: v, ...}}; "Properties" only when there are any.
  tervane_nbt::Tag to_nbt() const;
  // "Name" must be a string; string properties are kept, sorted by key, others dropped.
  static std::expected<BlockState, std::string> from_nbt(const tervane_nbt::Tag& compound);

  friend bool operator==(const BlockState&, const BlockState&) = default;

  std::string name;
  Properties properties;
};

struct BlockStateHash {
  std::size_t operator()(const BlockState& state) const;
};

}  // namespace kelvara::block_state
