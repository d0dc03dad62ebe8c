// Entities and entity values written in a few lines, for the meshing tests.
//
//   Entity frame = make_entity("minecraft:item_frame", {{"TileX", 3}, {"Facing", std::int8_t{1}}});
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <utility>

#include "kelvara/entity.hpp"

namespace kelvara::meshing::testing {

using entity::EntityMap;
using entity::NbtValue;
using Members = std::initializer_list<std::pair<std::string, NbtValue>>;

inline EntityMap map_of(Members members) {
  EntityMap map = entity::new_entity_map();
  // A repeated key keeps its last value: {{"a", 1}, {"a", 2}} yields one entry, 2.
  for (const auto& [key, value] : members) map.insert_or_assign(key, value);
  return map;
}

inline NbtValue compound(Members members) { return NbtValue(nbt::Box<EntityMap>(map_of(members))); }

inline NbtValue list(std::initializer_list<NbtValue> elements) { return NbtValue(NbtValue::List(elements)); }

inline NbtValue floats(std::initializer_list<float> values) {
  NbtValue::List out;
  // Each element is built from a float, so a literal such as 0.5 is stored as a float and not as a
  // double.
  for (float v : values) out.emplace_back(v);
  return NbtValue(std::move(out));
}

// The position goes into its own field and is not copied into nbt, which holds just the given
// members. With the defaults, the entity sits at the origin with an empty map.
inline entity::Entity make_entity(std::string id, Members data = {}, std::array<double, 3> position = {}) {
  entity::Entity out;
  out.id = std::move(id);
  out.position = position;
  out.nbt = map_of(data);
  return out;
}

}  // namespace kelvara::meshing::testing
