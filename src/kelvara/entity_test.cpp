/*
 * Tests entity reading, writing and equality, and then the block entity rules and the store that
 * holds block entities by position. The entity cases build small compounds by hand and check both
 * the accepted forms and the error each malformed one yields. The block entity cases pin down
 * which key wins when several could supply an id or position, and what the store returns on
 * insert, replace, remove and drain.
 */
#include "kelvara/entity.hpp"

#include <gtest/gtest.h>

#include "kelvara/block_entity_store.hpp"

namespace kelvara::entity {
namespace {

using tervane_nbt::Tag;
using Compound = Tag::Compound;

// Takes the list as given, so a case can pass doubles, floats or too few elements.
Tag pos(Tag::List values) { return Tag(std::move(values)); }

TEST(EntityFromNbt, IdsPositionsAndData) {
  auto zombie =
      Entity::from_nbt(Tag(Compound{{"id", Tag("zombie")}, {"Pos", pos({1.0, 2.0, 3.0})}, {"Health", Tag(20.0f)}}));
  ASSERT_TRUE(zombie);
  EXPECT_EQ(zombie->id, "minecraft:zombie");
  EXPECT_EQ(zombie->nbt.size(), 1u);
  EXPECT_EQ(Entity::from_nbt(Tag(Compound{{"Id", Tag("minecraft:pig")}, {"Pos", pos({1.0, 2.0, 3.0})}}))->id,
            "minecraft:pig");
  // An id with a namespace of its own still gains the prefix, since only a leading "minecraft:"
  // prevents it.
  EXPECT_EQ(Entity::from_nbt(Tag(Compound{{"id", Tag("create:seat")}, {"Pos", pos({1.0, 2.0, 3.0})}}))->id,
            "minecraft:create:seat");

  struct Case {
    Tag tag;
    std::string prefix;
  };
  // Each tag satisfies the checks that come before the one it targets, so the prefix shows which
  // check refused it. The float list has three elements and therefore gets past the length test to
  // fail at X.
  const Case failures[] = {
      {Tag(Compound{{"Pos", pos({1.0, 2.0, 3.0})}}), "Failed to get Entity id: "},
      {Tag(Compound{{"id", Tag("pig")}}), "Failed to get Entity position: "},
      {Tag(Compound{{"id", Tag("pig")}, {"Pos", pos({1.0, 2.0})}}), "Invalid position data"},
      {Tag(Compound{{"id", Tag("pig")}, {"Pos", pos({1.0f, 2.0f, 3.0f})}}), "Failed to get X position: "},
  };
  for (const Case& c : failures) {
    auto entity = Entity::from_nbt(c.tag);
    ASSERT_FALSE(entity);
    EXPECT_TRUE(entity.error().starts_with(c.prefix)) << entity.error();
  }
}

// Every map has its own hash seed, so equal entries lie in other buckets and another order.
TEST(EntityEquality, ComparesEntriesWhateverTheMapsHashSeeds) {
  // `reversed` changes only the insertion order, and `last` only the value inside the nested
  // compound. A difference between 7 and 8 is therefore noticed only if the comparison descends
  // into "inner".
  const auto filled = [](bool reversed, std::int32_t last) {
    Entity entity{.id = "minecraft:pig", .position = {1, 2, 3}};
    std::vector<std::pair<std::string, NbtValue>> entries;
    for (int i = 0; i < 64; ++i) entries.emplace_back("key" + std::to_string(i), NbtValue(std::int32_t{i}));
    EntityMap inner = new_entity_map();
    inner.insert_or_assign("deep", NbtValue(last));
    entries.emplace_back("inner", NbtValue(nbt::Box<EntityMap>(std::move(inner))));
    if (reversed) std::reverse(entries.begin(), entries.end());
    for (auto& [key, value] : entries) entity.nbt.insert_or_assign(key, value);
    return entity;
  };
  // Seeds are drawn anew for each map, so repeating the comparison tries several bucket layouts.
  for (int round = 0; round < 20; ++round) {
    EXPECT_EQ(filled(false, 7), filled(true, 7));
    EXPECT_NE(filled(false, 7), filled(true, 8));
  }
}

TEST(EntityToNbt, InnerDataComesOutAtTheTopInKeyOrder) {
  auto entity = Entity::from_nbt(Tag(Compound{{"id", Tag("minecraft:cow")},
                                              {"Pos", pos({1.0, 2.0, 3.0})},
                                              {"NBT", Tag(Compound{{"Health", Tag(20.0f)}})},
                                              {"Ignored", Tag(1)}}));
  ASSERT_TRUE(entity);
  // Only "Health" is kept: the inner compound supplies all the data, and its sibling "Ignored" is
  // left out.
  EXPECT_EQ(entity->nbt.size(), 1u);
  entity->nbt.insert_or_assign("Flag", NbtValue(true));
  const Tag out = entity->to_nbt();
  std::vector<std::string> keys;
  for (const auto& [key, value] : *out.get_if<Compound>()) keys.push_back(key);
  // Byte order puts capitals before small letters, hence "Pos" ahead of "id".
  EXPECT_EQ(keys, (std::vector<std::string>{"Flag", "Health", "Pos", "id"}));
  EXPECT_EQ(*out.get("Flag"), Tag(std::int8_t{1}));
}

TEST(BlockEntityFromNbt, IdAndPositionRules) {
  using block_entity::generic::BlockEntity;
  BlockEntity chest = BlockEntity::from_nbt(
      Tag(Compound{{"Id", Tag("minecraft:chest")}, {"Pos", Tag(Tag::IntArray{1, 2, 3})}, {"Items", Tag(Tag::List{})}}));
  EXPECT_EQ(chest.id, "minecraft:chest");
  EXPECT_EQ(chest.position, (bounding_box::IVec3{1, 2, 3}));
  // The id and position stay in the data as well, so "Id", "Pos" and "Items" make three.
  EXPECT_EQ(chest.nbt->size(), 3u);
  // An "Id" of the wrong kind yields "unknown" even though a usable "id" stands beside it.
  EXPECT_EQ(BlockEntity::from_nbt(Tag(Compound{{"Id", Tag(1)}, {"id", Tag("minecraft:chest")}})).id, "unknown");
  // The three coordinates may differ in integer width: a byte, a short and an int are read
  // together.
  Compound xyz{{"x", Tag(std::int8_t{5})}, {"y", Tag(std::int16_t{64})}, {"z", Tag(std::int32_t{-3})}};
  EXPECT_EQ(BlockEntity::from_nbt(Tag(xyz)).position, (bounding_box::IVec3{5, 64, -3}));
  // A "Pos" of two elements does not count as a position, and x, y and z are used instead.
  xyz["Pos"] = Tag(Tag::IntArray{9, 9});
  EXPECT_EQ(BlockEntity::from_nbt(Tag(xyz)).position, (bounding_box::IVec3{5, 64, -3}));
  // One coordinate stored as a long voids the whole position: the result is 0, 0, 0, not 5, 64, 0.
  xyz["z"] = Tag(std::int64_t{-3});
  EXPECT_EQ(BlockEntity::from_nbt(Tag(xyz)).position, (bounding_box::IVec3{0, 0, 0}));

  // The output carries the id under both spellings, though the input had only "id".
  const Tag out = BlockEntity::from_nbt(Tag(Compound{{"id", Tag("minecraft:sign")}})).to_nbt();
  EXPECT_NE(out.get("Id"), nullptr);
  EXPECT_NE(out.get("id"), nullptr);
}

TEST(BlockEntityStore, InsertReplaceRemoveDrain) {
  using block_entity::generic::BlockEntity;
  block_entity_store::BlockEntityStore store;
  const bounding_box::IVec3 at{1, 2, 3};
  // Insert returns the record it displaces, so the first insert at a position gives back nothing.
  EXPECT_FALSE(store.insert(at, BlockEntity("a", at, std::make_shared<nbt::NbtMap>())));
  // The copy is taken while "a" is stored, so the replacement by "b" must not show in it.
  block_entity_store::BlockEntityStore copy = store;
  auto old = store.insert(at, BlockEntity("b", at, std::make_shared<nbt::NbtMap>()));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->id, "a");
  EXPECT_EQ(store.len(), 1u);
  EXPECT_EQ(store.get(at)->id, "b");
  EXPECT_EQ(copy.get(at)->id, "a");  // copies share records but keep their own index
  ASSERT_EQ(store.values().size(), 1u);
  EXPECT_EQ(store.values().front()->id, "b");
  EXPECT_EQ(store.positions(), std::vector<bounding_box::IVec3>{at});
  EXPECT_FALSE(store.remove({0, 0, 0}));
  // Replacing at one position 200 times must leave a single live record, the last one; the drain
  // below then returns one entry, not one per insert.
  for (int i = 0; i < 200; ++i) store.insert(at, BlockEntity(std::to_string(i), at, std::make_shared<nbt::NbtMap>()));
  EXPECT_EQ(store.get(at)->id, "199");
  auto drained = store.drain();
  EXPECT_EQ(drained.size(), 1u);
  EXPECT_EQ(store.len(), 0u);
}

}  // namespace
}  // namespace kelvara::entity
