/*
 * Tests for the document helpers that list a schematic's regions, detect overlapping regions and
 * read litematic bytes. The region tests build small schematics in memory and compare pointers or
 * names, so they depend on the listed pointers referring to regions the schematic still owns. The
 * litematic tests go through the byte form, once with junk input and once as a round trip.
 */
#include "tervane_schematic/document.hpp"

#include <gtest/gtest.h>

#include "kelvara/formats/litematic.hpp"

namespace tervane_schematic::document {
namespace {

using kelvara::block_state::BlockState;
using kelvara::bounding_box::IVec3;

// The result of try_new is unwrapped with no check, so pass a size that it accepts.
Region region_at(const std::string& name, IVec3 position, IVec3 size) {
  return Region::try_new(name, position, size).value();
}

std::vector<std::string> names(const std::vector<const Region*>& regions) {
  std::vector<std::string> out;
  for (const Region* region : regions) out.push_back(region->name);
  return out;
}

// A fresh schematic lists nothing, although it already has a default region. The names go in as b,
// a, ab; a prefix sorts before the longer name, hence a, ab, b.
TEST(RegionsInPrecedence, SkipsTheUntouchedPlaceholderAndSortsNamesBytewise) {
  UniversalSchematic schematic("s");
  EXPECT_TRUE(regions_in_precedence(schematic).empty());
  for (const char* name : {"b", "a", "ab"}) schematic.add_region(region_at(name, {10, 0, 0}, {2, 2, 2}));
  EXPECT_EQ(names(regions_in_precedence(schematic)), (std::vector<std::string>{"a", "ab", "b"}));
}

// A block, an entity or a block entity is each enough on its own to get the default region listed.
TEST(RegionsInPrecedence, AOneCellDefaultRegionWithAnyContentComesFirst) {
  UniversalSchematic with_block("s");
  with_block.default_region.set_block(0, 0, 0, BlockState("minecraft:stone"));
  UniversalSchematic with_entity("s");
  kelvara::entity::Entity pig;
  pig.id = "minecraft:pig";
  with_entity.default_region.entities.push_back(pig);
  UniversalSchematic with_block_entity("s");
  with_block_entity.default_region.block_entities.insert(
      {0, 0, 0},
      kelvara::region::BlockEntity("minecraft:chest", {0, 0, 0}, std::make_shared<const kelvara::nbt::NbtMap>()));
  for (auto* schematic : {&with_block, &with_entity, &with_block_entity}) {
    schematic->add_region(region_at("a", {10, 0, 0}, {1, 1, 1}));
    auto listed = regions_in_precedence(*schematic);
    ASSERT_EQ(listed.size(), 2u);
    // Comparing addresses shows that the listing points at the schematic's own region, not at a
    // copy.
    EXPECT_EQ(listed[0], &schematic->default_region);
  }
}

// Five cells from 0 cover 0 to 4, so the box at 4,4,4 shares exactly one cell with a, while the
// one starting at x = 5 only touches it. A lone region has no partner to overlap.
TEST(RegionsOverlap, SharedCornerOverlapsAdjacentBoxesDoNot) {
  Region a = region_at("a", {0, 0, 0}, {5, 5, 5});
  Region corner = region_at("b", {4, 4, 4}, {3, 3, 3});
  Region adjacent = region_at("c", {5, 0, 0}, {5, 5, 5});
  const Region* overlapping[] = {&a, &corner};
  const Region* apart[] = {&a, &adjacent};
  const Region* single[] = {&a};
  EXPECT_TRUE(regions_overlap(overlapping));
  EXPECT_FALSE(regions_overlap(apart));
  EXPECT_FALSE(regions_overlap(single));
}

TEST(LoadLitematic, BytesThatAreNotGzipGiveTheReadersMessage) {
  const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'g', 'z'};
  auto loaded = load_litematic(junk);
  ASSERT_FALSE(loaded);
  auto direct = kelvara::formats::litematic::from_litematic(junk);
  ASSERT_FALSE(direct);
  // The wrapper must pass the reader's text on unchanged; the check below rules out two empty
  // messages agreeing.
  EXPECT_EQ(loaded.error().message(), direct.error().message());
  EXPECT_FALSE(loaded.error().message().empty());
}

TEST(LoadLitematic, ReadsWhatItWrote) {
  UniversalSchematic schematic("house");
  schematic.default_region.set_block(1, 2, 3, BlockState("minecraft:stone"));
  auto bytes = to_litematic_bytes(schematic);
  ASSERT_TRUE(bytes) << bytes.error().message();
  auto loaded = load_litematic(*bytes);
  ASSERT_TRUE(loaded) << loaded.error().message();
  // get_block gives a pointer, so null has to stop the test before the name is read.
  ASSERT_NE(loaded->get_block(1, 2, 3), nullptr);
  EXPECT_EQ(loaded->get_block(1, 2, 3)->name, "minecraft:stone");
}

}  // namespace
}  // namespace tervane_schematic::document
