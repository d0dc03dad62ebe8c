/*
 * Meshes small schematics against the pack from scene_pack and judges the results mostly by vertex
 * counts. Each schematic is filled through one-block regions, set_block or hand-made entities,
 * then goes either to to_mesh, which draws entities into the one mesh, or to
 * to_mesh_with_entity_instances, which returns them as instances beside it. A lone stone cube
 * counts as 24 vertices, so the totals show whether a cell was kept, dropped or drawn twice.
 */
#include "kelvara/meshing/schematic_mesh.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include "kelvara/meshing/testing/entities.hpp"
#include "kelvara/meshing/testing/scene_pack.hpp"

namespace kelvara::meshing {
namespace {

using block_state::BlockState;
using meshwright::mesh_output::MeshOutput;
using universal_schematic::UniversalSchematic;

// All three layers are summed so that a cube counts the same whichever layer its block draws into.
std::size_t vertices(const MeshOutput& mesh) {
  return mesh.opaque.positions.size() + mesh.cutout.positions.size() + mesh.transparent.positions.size();
}

region::Region one_block_region(const std::string& name, bounding_box::IVec3 at, bounding_box::IVec3 size,
                                const char* block) {
  // The same coordinates place the region and its block, so the block sits in the region's corner
  // cell. A larger size leaves the other cells unset, and a null block leaves them all unset.
  auto region = region::Region::try_new(name, at, size);
  EXPECT_TRUE(region);
  if (block) region->set_block(at.x, at.y, at.z, BlockState(block));
  return std::move(*region);
}

// GoogleTest builds a new fixture for each test, so the pack and the default options start fresh
// every time.
class SchematicMeshTest : public ::testing::Test {
 protected:
  ResourcePackSource source_ = testing::scene_pack();
  MeshOptions options_{};
};

TEST_F(SchematicMeshTest, TheEarlierRegionByNameWinsAContestedCell) {
  struct Case {
    const char* b_block;
    const char* a_block;
    bool opaque;  // stone draws opaque faces, leaves see-through ones
  };
  // Region b is added first in both cases and only the blocks are swapped. A winner picked by
  // insertion order or by kind of block would therefore fail one of the two.
  for (const Case& c : {Case{"minecraft:stone", "minecraft:oak_leaves", false},
                        Case{"minecraft:oak_leaves", "minecraft:stone", true}}) {
    SCOPED_TRACE(c.a_block);
    UniversalSchematic schematic("s");
    schematic.add_region(one_block_region("b", {11, 0, 0}, {1, 1, 1}, c.b_block));
    schematic.add_region(one_block_region("a", {11, 0, 0}, {1, 1, 1}, c.a_block));
    auto mesh = to_mesh(schematic, source_, options_);
    ASSERT_TRUE(mesh) << mesh.error().to_string();
    EXPECT_EQ(mesh->opaque.positions.empty(), !c.opaque);
    // Six faces of four corners make 24; drawing both blocks of the contested cell would give 48.
    EXPECT_EQ(vertices(*mesh), 24u);  // one cube
  }
}

TEST_F(SchematicMeshTest, SeparateRegionsKeepEveryCellAndEntitiesSurviveOverlap) {
  UniversalSchematic apart("s");
  apart.add_region(one_block_region("a", {10, 0, 0}, {1, 1, 1}, "minecraft:stone"));
  apart.add_region(one_block_region("b", {20, 0, 0}, {1, 1, 1}, "minecraft:stone"));
  auto two = to_mesh(apart, source_, options_);
  ASSERT_TRUE(two);
  // The cubes stand ten cells apart and share no face, so both are drawn in full: 2 * 24.
  EXPECT_EQ(vertices(*two), 48u);

  // Overlapping boxes: a block and the arrow in its cell are both drawn.
  UniversalSchematic overlapping("s");
  // This box covers x 10 and 11 but holds stone only at 10. Region b then fills 11, so the boxes
  // overlap while each stone has its own cell.
  auto with_arrow = one_block_region("a", {10, 0, 0}, {2, 1, 1}, "minecraft:stone");
  with_arrow.entities.push_back(testing::make_entity("minecraft:arrow", {}, {10.5, 0.5, 0.5}));
  overlapping.add_region(std::move(with_arrow));
  overlapping.add_region(one_block_region("b", {11, 0, 0}, {1, 1, 1}, "minecraft:stone"));
  auto all = to_mesh(overlapping, source_, options_);
  ASSERT_TRUE(all) << all.error().to_string();
  // The copy differs only in the missing arrow, so any surplus in the first count comes from the
  // arrow, however many vertices its model has.
  auto without_arrow = overlapping;
  without_arrow.other_regions.at("a").entities.clear();
  auto blocks = to_mesh(without_arrow, source_, options_);
  ASSERT_TRUE(blocks);
  EXPECT_GT(vertices(*all), vertices(*blocks));
}

TEST_F(SchematicMeshTest, AnEmptySchematicFailsOnlyWhereEntitiesCountAsBlocks) {
  UniversalSchematic empty("s");
  auto one_shot = to_mesh(empty, source_, options_);
  ASSERT_FALSE(one_shot);
  EXPECT_EQ(one_shot.error().to_string(), "Meshing error: No blocks to mesh");

  // The same empty schematic succeeds here, with an empty mesh and no instances.
  auto scene = to_mesh_with_entity_instances(empty, source_, options_);
  ASSERT_TRUE(scene) << scene.error().to_string();
  EXPECT_EQ(vertices(scene->mesh), 0u);
  EXPECT_TRUE(scene->entities.instances.empty());
}

TEST_F(SchematicMeshTest, EntitiesOnlyMeshAsBlocksOrAsInstances) {
  UniversalSchematic schematic("s");
  schematic.default_region.entities.push_back(testing::make_entity("minecraft:arrow", {}, {3.5, 1.0, 3.5}));
  schematic.default_region.entities.push_back(testing::make_entity("minecraft:zombie", {}, {5.5, 1.0, 3.5}));

  auto one_shot = to_mesh(schematic, source_, options_);
  ASSERT_TRUE(one_shot) << one_shot.error().to_string();
  // No block was set, so these vertices can only come from the entities.
  EXPECT_GT(vertices(*one_shot), 0u);

  auto scene = to_mesh_with_entity_instances(schematic, source_, options_);
  ASSERT_TRUE(scene) << scene.error().to_string();
  EXPECT_EQ(vertices(scene->mesh), 0u);
  EXPECT_EQ(scene->entities.instances.size(), 2u);
  // The two entities have different ids, and each brings a model of its own.
  EXPECT_EQ(scene->entities.models.size(), 2u);
}

TEST_F(SchematicMeshTest, UndrawableBlocksComeFromEveryPalette) {
  UniversalSchematic schematic("s");
  schematic.set_block(0, 0, 0, BlockState("minecraft:stone"));
  schematic.add_region(one_block_region("z", {5, 0, 0}, {1, 1, 1}, "minecraft:mystery_block"));
  auto unused = one_block_region("y", {8, 0, 0}, {1, 1, 1}, nullptr);
  unused.get_or_insert_in_palette(BlockState("minecraft:other_block"));  // listed, though no cell uses it
  schematic.add_region(std::move(unused));
  // The expected order is not that of the region names: the block from y comes after the one from
  // z.
  EXPECT_EQ(undrawable_blocks(schematic, source_),
            (std::vector<std::string>{"minecraft:mystery_block", "minecraft:other_block"}));
}

TEST_F(SchematicMeshTest, ProfilingPrintsTheCollectionLinesBeforeTheMeshingLines) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process reads the variable anew
  // The variable is set inside the child process, so the other tests run without it. The child
  // exits with 0 only if meshing succeeded, and the pattern is anchored at both ends, so an extra
  // or reordered line fails. The scan and vec_push pair appears twice, matching the two regions
  // that hold a block.
  EXPECT_EXIT(
      {
        setenv("KELVARA_MESH_PROFILE", "", 1);
        UniversalSchematic schematic("s");
        schematic.set_block(0, 0, 0, BlockState("minecraft:stone"));
        schematic.add_region(one_block_region("a", {4, 0, 0}, {1, 1, 1}, "minecraft:stone"));
        std::exit(to_mesh(schematic, source_, options_) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "^PROFILE\tconfig\\+pack_clone\t[0-9]+\n"
      "PROFILE\t  scan\t[0-9]+\nPROFILE\t  vec_push\t[0-9]+\n"
      "PROFILE\t  scan\t[0-9]+\nPROFILE\t  vec_push\t[0-9]+\n"
      "PROFILE\tcollect_region_blocks\t[0-9]+\nPROFILE\tbuild_source\t[0-9]+\nPROFILE\tmesher\\.mesh\t[0-9]+\n$");
}

}  // namespace
}  // namespace kelvara::meshing
