/*
 * Checks the decoration table through its lookup: an entry must be found again by its own triple,
 * its program must close with End, and sampled triples must be present or absent. Biome sets and
 * program lengths are then sampled on both sides of the versions where they change. The tests only
 * read the table, so they share no state and run in any order.
 */
#include "tervane_cubiomes/features/decoration_table.hpp"

#include <gtest/gtest.h>

namespace tervane_cubiomes::features {
namespace {

TEST(DecorationTable, HoldsOneEntryPerTripleAndEveryProgramEnds) {
  const auto table = decoration_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const DecorationEntry& entry = table[i];
    // Addresses are compared, not values, so two entries with the same triple cannot both pass:
    // the lookup gives back only one of them.
    EXPECT_EQ(decoration_entry(entry.version, entry.dimension, entry.kind), &entry) << i;
    // Calling back() on an empty span is undefined, so an empty program must stop the test here.
    ASSERT_FALSE(entry.program.empty());
    EXPECT_EQ(entry.program.back().code, OperationCode::End) << i;
  }
}

TEST(DecorationTable, KindsExistOnlyInTheirVersionsAndDimensions) {
  struct Case {
    int version, dimension, kind;
    bool available;
  };
  const Case cases[] = {
      {23, 0, 0, false},  {24, 0, 0, true},  {40, 0, 0, true},   {41, 0, 0, false},  // nothing before 1.19.4
      {23, 1, 9, false},  {24, 1, 9, true},  {24, 0, 9, false},  {24, -1, 9, false}, // kind 9 only in the end
      {40, 1, 10, true},  {40, 0, 10, false},                                         //
      {38, 0, 6, false},  {39, 0, 6, true},  {40, 0, 6, true},   {39, 1, 6, false},  // kind 6 from 26.2
      {24, 0, 8, true},   {40, 0, 8, true},  {40, 0, 11, false}, {40, 0, -1, false}, //
      {30, -1, 0, false},                                                             //
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decoration_entry(c.version, c.dimension, c.kind) != nullptr, c.available)
        << c.version << " " << c.dimension << " " << c.kind;
  }
}

TEST(DecorationTable, LakeBiomesGrowWithTheVersions) {
  // The lookup's result is dereferenced without a null check, so a triple used here must exist.
  const auto lakes = [](int version, int kind) { return decoration_entry(version, 0, kind)->biomes; };
  EXPECT_TRUE(lakes(24, 2).contains(1));
  EXPECT_FALSE(lakes(24, 2).contains(185));
  EXPECT_TRUE(lakes(25, 2).contains(185));
  EXPECT_FALSE(lakes(27, 2).contains(186));
  EXPECT_TRUE(lakes(28, 3).contains(186));
  EXPECT_FALSE(lakes(38, 2).contains(187));
  EXPECT_TRUE(lakes(39, 2).contains(187));
  EXPECT_TRUE(lakes(40, 2).contains(188));
  EXPECT_FALSE(lakes(40, 2).contains(183));
  EXPECT_TRUE(lakes(40, 4).contains(183));
  EXPECT_TRUE(lakes(24, 7).contains(183));
  // 256 and -1 exercise the range check in contains(): 256 / 64 is 4, one past the last word.
  for (const int id : {8, 9, 13, 22, 28, 31, 33, 47, 130, 176, 183, 189, 255, 256, -1}) {
    EXPECT_FALSE(lakes(24, 2).contains(id)) << id;
  }
  // The fossils keep to deserts, swamps and mangroves.
  const BiomeSet fossils = decoration_entry(30, 0, 0)->biomes;
  int members = 0;
  for (int id = 0; id < 256; ++id) members += fossils.contains(id) ? 1 : 0;
  EXPECT_EQ(members, 3);
  EXPECT_TRUE(fossils.contains(184));
  // 26.3 sinks its rare surface feature by one block and leaves it unchecked.
  EXPECT_EQ(decoration_entry(39, 0, 8)->program.size(), 5U);
  EXPECT_EQ(decoration_entry(40, 0, 8)->program.size(), 9U);
}

}  // namespace
}  // namespace tervane_cubiomes::features
