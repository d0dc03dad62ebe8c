/*
 * Checks reading metadata from schematics built in memory and applying edits to them, with fixed
 * times passed in place of a clock.
 */
#include "tervane_schematic/metadata.hpp"

#include <gtest/gtest.h>

namespace tervane_schematic::metadata {
namespace {

using kelvara::block_state::BlockState;
using kelvara::universal_schematic::UniversalSchematic;

TEST(MetadataRead, APlaceholderOnlySchematicHasNoRegionsAndEmptyTexts) {
  UniversalSchematic schematic("s");
  // With the name removed, read has to supply the empty text itself.
  schematic.metadata.name.reset();
  Info info = read(schematic);
  EXPECT_EQ(info.region_count, 0u);
  EXPECT_EQ(info.block_total, 0u);
  EXPECT_EQ(info.size, (kelvara::bounding_box::IVec3{0, 0, 0}));
  EXPECT_EQ(info.name, "");
  EXPECT_EQ(info.author, "");
  EXPECT_FALSE(info.data_version);
}

TEST(MetadataRead, TakesTheSecondVersionFieldAndTheStatistics) {
  UniversalSchematic schematic("s");
  // Both version fields are set to different values, so the result shows which one wins: 3465 from
  // data_version.
  schematic.metadata.mc_version = 3700;
  schematic.metadata.data_version = 3465;
  schematic.default_region.set_block(0, 0, 0, BlockState("minecraft:stone"));
  schematic.default_region.set_block(0, 1, 0, BlockState("minecraft:stone"));
  Info info = read(schematic);
  EXPECT_EQ(info.data_version, 3465);
  EXPECT_EQ(info.block_total, 2u);
  EXPECT_EQ(info.region_count, 1u);
}

TEST(MetadataApply, TrimsNameAndAuthorKeepsTheDescription) {
  UniversalSchematic schematic("s");
  ASSERT_TRUE(apply(schematic, {"  house  ", " ", "  walls "}, 1000));
  EXPECT_EQ(schematic.metadata.name, "house");
  // The author was a single space: it is stored as empty text, not as absent.
  EXPECT_EQ(schematic.metadata.author, std::optional<std::string>(""));
  EXPECT_EQ(schematic.metadata.description, "  walls ");
}

TEST(MetadataApply, ABlankNameIsRefusedAndChangesNothing) {
  UniversalSchematic schematic("s");
  schematic.metadata.author = "me";
  // A copy of the whole metadata is compared, so times changed by a refused edit would show too.
  const auto before = schematic.metadata;
  auto result = apply(schematic, {"   ", "you", "d"}, 1000);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "the name must not be empty");
  EXPECT_EQ(schematic.metadata, before);
}

TEST(MetadataApply, CreationTimeIsSetOnceModificationEveryTime) {
  UniversalSchematic schematic("s");
  // Cleared so that the first edit has to set it; the second, at 200, must leave 100 in place.
  schematic.metadata.time_created.reset();
  ASSERT_TRUE(apply(schematic, {"a", "", ""}, 100));
  ASSERT_TRUE(apply(schematic, {"a", "", ""}, 200));
  EXPECT_EQ(schematic.metadata.time_created, 100);
  EXPECT_EQ(schematic.metadata.time_modified, 200);
}

}  // namespace
}  // namespace tervane_schematic::metadata
