/*
 * Checks the Xaero folder listing, the attachment of folders to worlds, and the full world list.
 * The first test uses real folders in a temporary directory, the second calls attach with lists
 * made by hand and touches no disk, and the third runs a link, a stored seed and a save through a
 * real database. Order is part of what is expected throughout, since the lists are compared whole
 * or by index.
 */
#include "tervane_core/worlds/map/xaero.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/storage/database.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::map::xaero {
namespace {

namespace fs = std::filesystem;
using tervane_plugin_api::map::SourceLink;

// Builds a save as attach receives it, with its own folder as the only link. The name is moved
// last because the lines above still copy the folder.
WorldMapContext save(std::string folder) {
  WorldMapContext world;
  world.context.world = {WorldId::Save{"inst", folder}};
  world.context.links = {{SourceLink::Kind::SaveFolder, folder, 0}};
  world.name = std::move(folder);
  return world;
}

TEST(MapXaero, lists_real_folders_and_their_sub_maps) {
  tervane_testkit::TempDir tmp;
  const auto game = tmp.path();
  for (const char* folder :
       {"xaero/minimap/World1", "xaero/minimap/Multiplayer_survival", "xaero/minimap/backup", "xaero/minimap/backup--",
        "xaero/minimap/backup-1", "xaero/minimap/.hidden", "xaero/world-map/W/null/mw$default",
        "xaero/world-map/W/DIM-1/mw$default", "xaero/world-map/W/null/cache", "xaero/world-map/Empty"})
    fs::create_directories(game / folder);
  tmp.write("xaero/minimap/file", "x");
  // Points to a real folder that is itself listed, so only the check for links can keep "Linked"
  // out of the result.
  fs::create_directory_symlink(game / "xaero/minimap/World1", game / "xaero/minimap/Linked");
  // Sorted by bytes, so capitals come before "backup-1", which stays because a digit follows the
  // dash.
  EXPECT_EQ(minimap_dirs(game), (std::vector<std::string>{"Multiplayer_survival", "World1", "backup-1"}));
  // "null" comes before "DIM-1" because ids keep the order of dimensions and are not sorted as a
  // whole. "cache" lacks the "mw$" start and is left out.
  EXPECT_EQ(world_map_ids(game), (std::map<std::string, std::vector<std::string>>{
                                     {"Empty", {}}, {"W", {"W/null/mw$default", "W/DIM-1/mw$default"}}}));

  tervane_testkit::TempDir linked;
  fs::create_directories(linked.path() / "game");
  // Here the link is the first part of the path and the folders behind it are real, so testing the
  // last folder alone would miss it.
  fs::create_directory_symlink(game / "xaero", linked.path() / "game/xaero");
  EXPECT_TRUE(minimap_dirs(linked.path() / "game").empty());
}

TEST(MapXaero, attaches_linked_folders_suggests_same_names_and_adds_server_worlds) {
  const std::vector<std::string> minimap{"Multiplayer_", "Multiplayer_play", "Multiplayer_survival", "World1"};
  const std::map<std::string, std::vector<std::string>> world_maps{
      {"Multiplayer_survival", {"Multiplayer_survival/null/mw$a"}}};
  std::vector<WorldMapContext> worlds{save("World1"), save("Linked"), save("Gone")};
  // The three saves cover the three cases: no link but a folder of the same name, a link to an
  // existing folder, and a link to a folder that is gone.
  attach(worlds, "inst", minimap, world_maps, {{"Linked", "Multiplayer_survival"}, {"Gone", "Deleted"}});

  EXPECT_EQ(worlds[0].xaero_suggestion, "World1");
  // A save that is already linked is offered nothing.
  EXPECT_EQ(worlds[1].xaero_suggestion, std::nullopt);
  EXPECT_EQ(worlds[1].context.links,
            (std::vector<SourceLink>{{SourceLink::Kind::SaveFolder, "Linked", 0},
                                     {SourceLink::Kind::XaeroMinimap, "Multiplayer_survival", 0},
                                     {SourceLink::Kind::XaeroWorldMap, "Multiplayer_survival/null/mw$a", 0}}));
  // "Gone" keeps just its save folder link: its target is not in the list, and no folder bears its
  // name.
  EXPECT_EQ(worlds[2].context.links.size(), 1u);
  // Three saves plus "Multiplayer_" and "Multiplayer_play", in the order of the minimap list.
  ASSERT_EQ(worlds.size(), 5u);  // the linked server folder makes no world of its own
  EXPECT_EQ(worlds[3].context.world, (WorldId{WorldId::Server{"inst", ""}}));
  EXPECT_EQ(worlds[4].context.world, (WorldId{WorldId::Server{"inst", "play"}}));
  EXPECT_EQ(worlds[4].name, "play");
}

TEST(MapXaero, links_only_existing_minimap_folders_and_lists_every_kind_of_world) {
  tervane_testkit::TempDir tmp;
  const auto db = tmp.path() / "launcher.db";
  const auto game = tmp.path() / "game";
  {
    // The connection goes out of scope with this block, before the calls below are given the path
    // to the same database.
    auto connection = storage::database::open(db);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->run(
        "INSERT INTO instances (position,id,name,game_version,loader,favorite,created_at,play_seconds,installed,"
        "jvm_arguments) VALUES (0,'inst','g','1.21','vanilla',0,0,0,1,'[]')"));
  }
  fs::create_directories(game / "xaero/minimap/Home");
  fs::create_directories(game / "xaero/minimap/Multiplayer_a.example");
  fs::create_directories(game / "saves/World");
  const auto level = tervane_nbt::to_bytes(tervane_nbt::Tag(tervane_nbt::Tag::Compound{
      {"Data", tervane_nbt::Tag(tervane_nbt::Tag::Compound{{"LevelName", tervane_nbt::Tag("World")}})}}));
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything reads it.
  std::ofstream(game / "saves/World/level.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(level.data()), static_cast<std::streamsize>(level.size()));
  // Differs from "Home" only in case. The name is compared with the listing and not looked up on
  // disk, so it fails on a file system that ignores case too.
  EXPECT_EQ(link(db, game, "inst", "World", "home").error(), "unknown Minimap directory");
  ASSERT_TRUE(link(db, game, "inst", "World", "Home"));
  ASSERT_TRUE(seeds::save(db, "inst", 9, "1.21"));

  const auto worlds = mappable_worlds(db, game, "inst");
  ASSERT_TRUE(worlds) << worlds.error();
  std::vector<std::string> names;
  for (const auto& world : *worlds) names.push_back(world.name);
  // One world of each kind: the save, the server folder without its prefix, and the stored seed.
  EXPECT_EQ(names, (std::vector<std::string>{"World", "a.example", "9 (1.21)"}));
  // "Home" has no world maps, so the minimap link is the last one added.
  EXPECT_EQ(worlds->front().context.links.back(), (SourceLink{SourceLink::Kind::XaeroMinimap, "Home", 0}));
}

}  // namespace
}  // namespace tervane_core::worlds::map::xaero
