#include <gtest/gtest.h>

#include "tervane_core/worlds/schematic_assets/added.hpp"
#include "tervane_core/worlds/schematic_assets/order.hpp"
#include "tervane_core/worlds/schematic_assets/switches.hpp"
#include "tervane_core/worlds/testing/studio_game.hpp"
#include "tervane_testkit/file_contents.hpp"

namespace tervane_core::worlds {
namespace {

namespace fs = std::filesystem;
using schematic_assets::Paths;
using schematic_assets::read_added;
using schematic_assets::read_order;
using schematic_assets::switched_on;

class SchematicSources : public ::testing::Test, protected testing::StudioGame {
 protected:
  // A pack folder outside the game, as the user adds one.
  fs::path outside_pack(const std::string& name) const {
    fs::path pack = data.path() / "packs" / name;
    schematic_assets::testing::write_file(pack / "assets" / "minecraft" / "blockstates" / "a.json", "{}");
    return pack;
  }
  Paths on_for_houses() const { return switched_on(layout.schematic_sources(id), "schematics/houses/a.litematic"); }
};

TEST_F(SchematicSources, AnAddedPackGoesOnTopOfAStoredOrderAndIsSwitchedOnForItsFolder) {
  const fs::path first = outside_pack("First");
  ASSERT_TRUE(worlds->schematic_pack_add(id, first, "schematics/houses"));
  EXPECT_EQ(read_added(layout.schematic_packs(id)), Paths{first});
  EXPECT_EQ(on_for_houses(), Paths{first});
  EXPECT_FALSE(fs::exists(layout.schematic_order(id)));  // no order: none is made

  // A stored order gets the new pack on top; adding it again changes nothing.
  const fs::path placed = data.path() / "placed.zip";
  ASSERT_TRUE(schematic_assets::write_order(layout.schematic_order(id), {placed}));
  const fs::path second = outside_pack("Second");
  for (int round = 0; round < 2; ++round) ASSERT_TRUE(worlds->schematic_pack_add(id, second, "schematics/houses"));
  EXPECT_EQ(read_order(layout.schematic_order(id)), (Paths{placed, second}));
  EXPECT_EQ(read_added(layout.schematic_packs(id)), (Paths{first, second}));
  EXPECT_EQ(on_for_houses(), (Paths{first, second}));

  // Not a pack: refused in its own words, nothing written.
  const auto before = tervane_testkit::file_contents(layout.schematic_packs(id));
  auto refused = worlds->schematic_pack_add(id, "relative.zip", "schematics");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "relative.zip is not a resource pack");
  EXPECT_EQ(tervane_testkit::file_contents(layout.schematic_packs(id)), before);

  // Removing takes it out of every file; a pack never added is a success that loses nothing.
  ASSERT_TRUE(worlds->schematic_pack_remove(id, second));
  EXPECT_EQ(read_added(layout.schematic_packs(id)), Paths{first});
  EXPECT_EQ(read_order(layout.schematic_order(id)), Paths{placed});
  EXPECT_EQ(on_for_houses(), Paths{first});
  ASSERT_TRUE(worlds->schematic_pack_remove(id, data.path() / "never"));
  EXPECT_EQ(read_added(layout.schematic_packs(id)), Paths{first});
  EXPECT_EQ(on_for_houses(), Paths{first});
}

TEST_F(SchematicSources, SourcesAreSwitchedPerFolderAndMovedInTheWholeOrder) {
  const fs::path mod = game / "mods" / "m1.jar";
  const fs::path other = game / "mods" / "m2.jar";
  const fs::path third = game / "mods" / "m3.jar";
  for (const auto& jar : {mod, other, third}) schematic_assets::testing::write_file(jar, "jar");

  ASSERT_TRUE(worlds->schematic_source_set(id, "schematics/houses", mod, true));
  ASSERT_TRUE(worlds->schematic_source_set(id, "schematics/houses", other, true));
  ASSERT_TRUE(worlds->schematic_source_set(id, "schematics/houses", mod, false));
  EXPECT_EQ(on_for_houses(), Paths{other});

  // Moving onto itself, or a source the game does not have, writes nothing.
  EXPECT_FALSE(worlds->schematic_source_move(id, mod, mod).value());
  EXPECT_FALSE(worlds->schematic_source_move(id, mod, data.path() / "gone.zip").value());
  EXPECT_FALSE(fs::exists(layout.schematic_order(id)));
  // Without a stored order the whole list is stored with the two exchanged.
  EXPECT_TRUE(worlds->schematic_source_move(id, mod, third).value());
  EXPECT_EQ(read_order(layout.schematic_order(id)), (Paths{third, other, mod}));
  EXPECT_TRUE(worlds->schematic_source_move(id, other, mod).value());
  EXPECT_EQ(read_order(layout.schematic_order(id)), (Paths{third, mod, other}));
}

TEST_F(SchematicSources, AnUnknownGameTouchesNoFile) {
  const fs::path pack = outside_pack("P");
  EXPECT_EQ(worlds->schematic_pack_add("nope", pack, "s").error().kind(), ServiceError::Kind::NoInstance);
  EXPECT_EQ(worlds->schematic_pack_remove("nope", pack).error().kind(), ServiceError::Kind::NoInstance);
  EXPECT_EQ(worlds->schematic_source_set("nope", "s", pack, true).error().kind(), ServiceError::Kind::NoInstance);
  EXPECT_EQ(worlds->schematic_source_move("nope", pack, pack).error().kind(), ServiceError::Kind::NoInstance);
  EXPECT_FALSE(fs::exists(layout.profiles() / "nope"));
}

}  // namespace
}  // namespace tervane_core::worlds
