#pragma once
// The block entity of one cell: its id, its world position and its data. The data map is shared
// between copies and never changed once it belongs to a block entity; a block entity with other
// data gets a new map.

#include <memory>
#include <string>

#include "kelvara/bounding_box.hpp"
#include "kelvara/nbt.hpp"
#include "tervane_nbt/tag.hpp"

namespace kelvara::block_entity::generic {

class BlockEntity {
 public:
  BlockEntity() : nbt(std::make_shared<const nbt::NbtMap>()) {}
  BlockEntity(std::string id, bounding_box::IVec3 position, std::shared_ptr<const nbt::NbtMap> data)
      : id(std::move(id)), position(position), nbt(std::move(data)) {}

  // Never fails: the id comes from "Id", else "id" (a non-text value gives "unknown"); the
  // position from a "Pos" int array of three or more, else from integer "x", "y", "z", else the
  // origin. The whole compound becomes the data.
  static BlockEntity from_nbt(const tervane_nbt::Tag& compound);
  // "Id" and "Pos" followed by every data entry (which wins over them).
  tervane_nbt::Tag to_nbt() const;

  std::string id = "unknown";
  bounding_box::IVec3 position;
  std::shared_ptr<const nbt::NbtMap> nbt;
};

}  // namespace kelvara::block_entity::generic
