/*
 * Exercises the cache on temporary folders, from both of its levels. The SeedTileCache tests go
 * through TileCache with a fixed request and check names, hits and misses; the TileEntries tests
 * call the entry functions and the clearing directly, with small budgets and back-dated files that
 * make the trimming predictable.
 */
#include "tervane_core/worlds/map/cache.hpp"

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::map {
namespace {

namespace fs = std::filesystem;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::ImageData;
using tervane_plugin_api::map::WorldId;

// Every optional part of the key is set, and the seed and x are negative, so the expected key text
// below covers signs too.
TileRequest seed_request() {
  TileRequest request;
  request.context.seed = -42;
  request.context.game_version = "1.21";
  request.context.data_version = 3953;
  request.context.world = {WorldId::Seed{-42, "1.21"}};
  request.key = {.plugin = "tervane.explorer",
                 .map = "biomes",
                 .world = request.context.world,
                 .dimension = {Dimension::Kind::Nether, {}},
                 .level = 2,
                 .x = -3,
                 .z = 7};
  return request;
}

// One value fills all four channels of each pixel: 256 x 256 x 4 = 262,144 bytes, the amount the
// stated size calls for.
TileReply image_reply(std::uint8_t shade) {
  ImageData image{256, 256, std::vector<std::uint8_t>(256 * 256 * 4, shade)};
  return {TileReply::Image{std::move(image)}};
}

// Gives an empty string for a file that cannot be opened, so a size check on the result also
// notices a missing file.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Sets the time explicitly, so the order of removal does not hang on how quickly the test writes
// its files.
void set_age(const fs::path& path, int seconds_ago) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(seconds_ago));
}

TEST(SeedTileCache, key_leaves_out_the_world_and_is_stable) {
  TileCache cache{"/c", seed_cache_budget};
  auto request = seed_request();
  auto save = request;
  // The world is changed in the context and in the key, since both carry it; neither may reach the
  // file name.
  save.context.world = {WorldId::Save{"game", "World"}};
  save.key.world = save.context.world;
  EXPECT_EQ(*cache.path(request), *cache.path(save));

  // The key text is fixed across runs and machines.
  const std::string key =
      R"(["tervane.explorer","biomes",-42,"1.21",3953,"Nether",2,-3,7,256,"cubiomes-e61f905-palette-1-y64-default"])";
  // Spelled out by hand so that a change in element order, number format or tag fails here instead
  // of silently orphaning stored tiles.
  EXPECT_EQ(*cache.path(request), fs::path("/c") / entry_name(key));
  // Tiles of the generator before the kit were "not supported" answers: never found again.
  const std::string before_the_kit =
      R"(["tervane.explorer","biomes",-42,"1.21",3953,"Nether",2,-3,7,256,"tervane-cubiomes-1-palette-1-y64-default"])";
  EXPECT_NE(*cache.path(request), fs::path("/c") / entry_name(before_the_kit));

  // Each variant differs from the base request in a single key element: the seed becomes null, the
  // size 512 instead of 256, the dimension a custom one.
  auto no_seed = request;
  no_seed.context.seed.reset();
  auto bigger = request;
  bigger.size = 512;
  auto custom = request;
  // The line break must be escaped in the key text; the name still has to come out.
  custom.key.dimension = {Dimension::Kind::Custom, "mod:deep\n"};
  EXPECT_NE(*cache.path(no_seed), *cache.path(request));
  EXPECT_NE(*cache.path(bigger), *cache.path(request));
  EXPECT_NE(*cache.path(custom), *cache.path(request));
  // 64 hex digits and the five characters of ".tile".
  EXPECT_EQ(cache.path(request)->filename().string().size(), 64u + 5u);
}

TEST(SeedTileCache, stores_and_returns_replies_and_refuses_invalid_ones) {
  tervane_testkit::TempDir tmp;
  TileCache cache{tmp.path() / "seed", seed_cache_budget};
  const auto request = seed_request();
  EXPECT_EQ(*cache.get(request), std::nullopt);  // folder missing: a miss

  ASSERT_TRUE(cache.put(request, image_reply(9)));
  EXPECT_EQ(*cache.get(request), image_reply(9));
  // The same request maps to the same file, so this put replaces the image stored above.
  ASSERT_TRUE(cache.put(request, TileReply{TileReply::Empty{}}));
  EXPECT_EQ(*cache.get(request), TileReply{TileReply::Empty{}});

  // The byte count fits 255 x 256, which leaves the width as the only thing wrong with the tile.
  TileReply narrow{TileReply::Image{ImageData{255, 256, std::vector<std::uint8_t>(255 * 256 * 4)}}};
  auto refused = cache.put(seed_request(), narrow);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().reason(), "invalid cache tile");

  // A hand-written entry that parses but is no valid tile, or does not parse, is a miss that stays.
  const auto file = *cache.path(request);
  // Written past put, which would refuse it: one pixel with its four bytes is consistent in itself
  // but not a valid tile.
  std::ofstream(file) << R"({"Image":{"width":1,"height":1,"rgba":[1,2,3,4]}})";
  EXPECT_EQ(*cache.get(request), std::nullopt);
  std::ofstream(file) << R"("Empty" x)";
  EXPECT_EQ(*cache.get(request), std::nullopt);
  EXPECT_TRUE(fs::exists(file));
}

TEST(SeedTileCache, entries_that_are_folders_or_links_are_misses) {
  tervane_testkit::TempDir tmp;
  TileCache cache{tmp.path(), seed_cache_budget};
  const auto request = seed_request();
  const auto file = *cache.path(request);
  // Takes the exact name of the entry, so the lookup finds something there that is not a plain
  // file.
  fs::create_directory(file);
  EXPECT_EQ(*cache.get(request), std::nullopt);
  fs::remove(file);
  // The target is a plain file with a reply in it, so a miss can only come from the link not being
  // followed.
  const auto elsewhere = tmp.write("elsewhere", R"("Empty")");
  fs::create_symlink(elsewhere, file);
  EXPECT_EQ(*cache.get(request), std::nullopt);
}

TEST(TileEntries, size_limit_is_inclusive) {
  tervane_testkit::TempDir tmp;
  const auto file = tmp.path() / "a.tile";
  // One byte over the limit of 2,097,152; the write further down uses exactly the limit and must
  // pass.
  auto over = write_entry(tmp.path(), seed_cache_budget, file, std::string(2'097'153, 'x'), seed_entry_limit);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().reason(), "cache tile too large");
  EXPECT_FALSE(fs::exists(file));
  ASSERT_TRUE(write_entry(tmp.path(), seed_cache_budget, file, std::string(2'097'152, 'x'), seed_entry_limit));
  EXPECT_EQ((*read_entry(file, seed_entry_limit))->size(), 2'097'152u);
  // The limit belongs to the call, not to the file: the entry just read is a miss under a smaller
  // one.
  EXPECT_EQ(*read_entry(file, 100), std::nullopt);
  // No temporary is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);
}

TEST(TileEntries, trimming_removes_the_least_recently_read_tiles_only) {
  tervane_testkit::TempDir tmp;
  const auto dir = tmp.path();
  ASSERT_TRUE(write_entry(dir, 1000, dir / "a.tile", std::string(400, 'a'), 1000));
  ASSERT_TRUE(write_entry(dir, 1000, dir / "b.tile", std::string(400, 'b'), 1000));
  // Before the read below "a" is the older of the two and would be the first to go.
  set_age(dir / "a.tile", 20);
  set_age(dir / "b.tile", 10);
  // These two would exceed the budget of 1000 on their own if the trim counted anything but
  // ".tile" files.
  tmp.write(".1-7.part", std::string(5000, 'p'));
  tmp.write("notes.txt", std::string(5000, 'n'));
  // Reading "a" makes it the newer of the two, so "b" goes.
  ASSERT_TRUE(*read_entry(dir / "a.tile", 1000));
  // The third tile brings the sum to 1200; removing "b" gives 800, which fits, so "a" stays.
  ASSERT_TRUE(write_entry(dir, 1000, dir / "c.tile", std::string(400, 'c'), 1000));
  EXPECT_TRUE(fs::exists(dir / "a.tile"));
  EXPECT_FALSE(fs::exists(dir / "b.tile"));
  EXPECT_TRUE(fs::exists(dir / "c.tile"));
  EXPECT_TRUE(fs::exists(dir / ".1-7.part"));
  EXPECT_TRUE(fs::exists(dir / "notes.txt"));

  // A budget smaller than one entry removes the new entry too.
  ASSERT_TRUE(write_entry(dir, 10, dir / "d.tile", std::string(400, 'd'), 1000));
  // The sum is again 1200 and is still 400 after two removals, over the budget of 10, so all three
  // go.
  for (const char* name : {"a.tile", "c.tile", "d.tile"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
  EXPECT_EQ(read_file(dir / "notes.txt").size(), 5000u);
}

TEST(TileEntries, two_writers_trimming_one_folder_at_once_both_succeed) {
  tervane_testkit::TempDir tmp;
  const auto& dir = tmp.path();
  // A budget of two entries: nearly every write removes files the other writer listed too.
  constexpr int writes = 300;
  // Counts failures and returns them, leaving the expectations to the main thread. The letter
  // starts each file name, so the two writers never publish to the same path.
  const auto writer = [&](char name) {
    int failures = 0;
    for (int i = 0; i < writes; ++i) {
      const auto file = dir / (std::string(1, name) + std::to_string(i) + ".tile");
      if (!write_entry(dir, 200, file, std::string(100, name), 1000)) ++failures;
    }
    return failures;
  };
  // One writer runs on its own thread while this thread runs the other; get() waits for the first
  // to finish.
  auto other = std::async(std::launch::async, writer, 'b');
  EXPECT_EQ(writer('a'), 0);
  EXPECT_EQ(other.get(), 0);
}

TEST(TileEntries, clear_refuses_a_linked_folder) {
  tervane_testkit::TempDir tmp;
  // A folder that does not exist is already clear.
  EXPECT_TRUE(TileCache::clear(tmp.path() / "missing"));
  const auto kept = tmp.write("real/keep.tile", "x");
  fs::create_directory_symlink(tmp.path() / "real", tmp.path() / "link");
  auto linked = TileCache::clear(tmp.path() / "link");
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().reason(), "linked map cache");
  // The refusal must leave the files behind the link untouched.
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(TileCache::clear(tmp.path() / "real"));
  EXPECT_FALSE(fs::exists(tmp.path() / "real"));
}

TEST(TileEntries, clearing_every_map_cache_stops_at_a_linked_one) {
  tervane_testkit::TempDir tmp;
  const auto profiles = tmp.path() / "profiles";
  const auto a = tmp.write("profiles/a/map-cache/x.tile", "x");
  const auto b = tmp.write("profiles/b/map-cache/y.tile", "y");
  // Sits beside the map-cache folder of the same profile and must survive, as only that subfolder
  // is cleared.
  const auto game = tmp.write("profiles/a/game/saves/keep", "k");
  EXPECT_TRUE(clear_map_caches(tmp.path() / "seed", profiles));  // no seed folder yet
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(fs::exists(game));

  tmp.write("seed/s.tile", "s");
  tmp.write("elsewhere/z.tile", "z");
  // The first clearing removed this map-cache folder, which frees its name for the link.
  fs::create_directory_symlink(tmp.path() / "elsewhere", profiles / "a" / "map-cache");
  EXPECT_EQ(clear_map_caches(tmp.path() / "seed", profiles).error().reason(), "linked map cache");
  // Gone despite the reported error, because the seed cache is cleared before the profiles are
  // visited.
  EXPECT_FALSE(fs::exists(tmp.path() / "seed"));
  EXPECT_TRUE(fs::exists(tmp.path() / "elsewhere/z.tile"));
  // Neither folder exists at this point, and that still counts as success.
  EXPECT_TRUE(clear_map_caches(tmp.path() / "seed", tmp.path() / "no-profiles"));
}

}  // namespace
}  // namespace tervane_core::worlds::map
