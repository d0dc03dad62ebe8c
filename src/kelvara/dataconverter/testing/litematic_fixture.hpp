#pragma once
// Converter fixtures as `.litematic` files: schematics are built in code at an old data version,
// written with kelvara's own writer and read back, so a round trip passes through the stored form
// a player's file has.
//
//   UniversalSchematic legacy("legacy");
//   legacy.metadata.data_version = 99;
//   put_entity(legacy, "Zombie", R"({IsVillager:1b})");
//   legacy = through_file(legacy);

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "kelvara/dataconverter/apply.hpp"
#include "kelvara/dataconverter/testing/converter_cases.hpp"
#include "kelvara/formats/litematic.hpp"
#include "kelvara/universal_schematic.hpp"

namespace kelvara::dataconverter::testing {

inline void put_block_entity(universal_schematic::UniversalSchematic& schematic, std::string id, bounding_box::IVec3 at,
                             std::string_view data) {
  auto map = parse_data(data);
  ASSERT_TRUE(map);
  schematic.default_region.block_entities.insert(
      at, block_entity::generic::BlockEntity(std::move(id), at, std::make_shared<const nbt::NbtMap>(*map)));
}

inline void put_entity(universal_schematic::UniversalSchematic& schematic, std::string id, std::string_view data) {
  auto map = parse_data(data);
  ASSERT_TRUE(map);
  entity::Entity e;
  e.id = std::move(id);
  e.position = {0.5, 1.0, 0.5};
  e.nbt = apply::nbt_map_to_entity(*map);
  schematic.default_region.entities.push_back(std::move(e));
}

// The schematic written as a `.litematic` file and read back.
inline universal_schematic::UniversalSchematic through_file(const universal_schematic::UniversalSchematic& schematic) {
  auto bytes = formats::litematic::to_litematic(schematic);
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message());
  if (!bytes) return schematic;
  auto read = formats::litematic::from_litematic(*bytes);
  EXPECT_TRUE(read) << (read ? "" : read.error().message());
  return read ? std::move(*read) : schematic;
}

// The data of the block entity at `at`, changed by `edit`, stored in its place.
template <class Edit>
void edit_block_entity(universal_schematic::UniversalSchematic& schematic, bounding_box::IVec3 at, Edit edit) {
  const auto* found = schematic.default_region.get_block_entity(at);
  ASSERT_NE(found, nullptr);
  nbt::NbtMap data = *found->nbt;
  edit(data);
  schematic.default_region.block_entities.insert(
      at, block_entity::generic::BlockEntity(found->id, at, std::make_shared<const nbt::NbtMap>(std::move(data))));
}

inline std::string block_entity_text(const universal_schematic::UniversalSchematic& schematic, bounding_box::IVec3 at) {
  const auto* found = schematic.default_region.get_block_entity(at);
  return found ? found->id + " " + describe(*found->nbt) : "none";
}

inline std::vector<std::string> entity_texts(const universal_schematic::UniversalSchematic& schematic) {
  std::vector<std::string> out;
  for (const auto& e : schematic.default_region.entities)
    out.push_back(e.id + " " + describe(apply::entity_map_to_nbt(e.nbt)));
  return out;
}

// Each palette entry as "name key=value ...", in palette order.
inline std::vector<std::string> palette_texts(const universal_schematic::UniversalSchematic& schematic) {
  std::vector<std::string> out;
  for (const auto& state : schematic.default_region.palette) {
    std::string text = state.name;
    for (const auto& [key, value] : state.properties) text += " " + key + "=" + value;
    out.push_back(text);
  }
  return out;
}

inline std::string text_of(std::string_view data) {
  auto map = parse_data(data);
  return map ? describe(*map) : std::string();
}

}  // namespace kelvara::dataconverter::testing
