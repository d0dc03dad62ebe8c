/*
 * Exercises the tile cache against temporary folders and pins what is stored as well as how it
 * behaves. One test fixes the key text behind the file names, one walks through the changes to the
 * sources that must turn a hit into a miss, and one writes files by hand to show which JSON forms
 * `get` takes. The helpers supply a fixed key, a fixed list of sources and a valid image.
 */
#include "tervane_core/worlds/map/sourced_cache.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::map {
namespace {

namespace fs = std::filesystem;
using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::ImageData;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_api::plugin::FileStat;

TileKey save_key() {
  return {.plugin = "tervane.explorer",
          .map = "surface",
          .world = {WorldId::Save{"game", "New World"}},
          .dimension = {Dimension::Kind::Overworld, {}},
          .level = 0,
          .x = -1,
          .z = 2};
}

// Two sources, one with a stat and one without, so both stored forms go through the round trip.
std::vector<MapSource> region_sources() {
  return {{"saves/New World/region/r.-1.0.mca", FileStat{4096, 1'700'000'000'000}},
          {"saves/New World/region/r.-1.1.mca", std::nullopt}};
}

// A full 256 by 256 image with four bytes a pixel, as an incomplete one would be refused by `put`.
TileReply shade(std::uint8_t value) {
  return {TileReply::Image{ImageData{256, 256, std::vector<std::uint8_t>(256 * 256 * 4, value)}}};
}

TEST(SourcedTileCache, key_names_the_world_and_place) {
  SourcedCache cache{"/m", sourced_cache_budget};
  const auto key = save_key();
  const std::string text =
      R"([{"provider":"tervane.explorer","base_map":"surface","world":{"Save":{"instance":"game","folder":"New World"}},)"
      R"("dimension":"Overworld","level":0,"tx":-1,"tz":2},"sourced-1-0.2.4"])";
  // Building the expected name from literal text pins the field names, their order and the format
  // string; a change to any of them shows up here.
  EXPECT_EQ(*cache.path(key), fs::path("/m") / entry_name(text));

  auto other_row = key;
  other_row.z = 3;
  auto seed_world = key;
  seed_world.world = {WorldId::Seed{1, "1.21"}};
  // Keys that differ just in the row, or just in the world, must not share a file.
  EXPECT_NE(*cache.path(other_row), *cache.path(key));
  EXPECT_NE(*cache.path(seed_world), *cache.path(key));
}

TEST(SourcedTileCache, an_entry_is_used_only_while_its_sources_are_unchanged) {
  tervane_testkit::TempDir tmp;
  SourcedCache cache{tmp.path() / "map-cache", sourced_cache_budget};
  const auto key = save_key();
  // The test has not created this folder, yet the lookup is a plain miss and not an error.
  EXPECT_EQ(*cache.get(key, region_sources()), std::nullopt);
  ASSERT_TRUE(cache.put(key, region_sources(), shade(3)));
  EXPECT_EQ(*cache.get(key, region_sources()), shade(3));

  // Each variant differs from the stored list in one respect: a modification time, a stat that was
  // absent, the number of sources or a name.
  auto touched = region_sources();
  touched[0].second->modified_ms += 1;
  auto created = region_sources();
  created[1].second = FileStat{10, 5};
  auto fewer = region_sources();
  fewer.pop_back();
  auto renamed = region_sources();
  renamed[0].first += "x";
  for (const auto& sources : {touched, created, fewer, renamed}) EXPECT_EQ(*cache.get(key, sources), std::nullopt);
  // A stale entry stays until the next put replaces it.
  EXPECT_EQ(*cache.get(key, region_sources()), shade(3));

  // With no sources an entry stays usable for callers that also pass none. A stored `Empty` reply
  // is a hit and differs from the empty optional of a miss.
  ASSERT_TRUE(cache.put(key, {}, TileReply{TileReply::Empty{}}));
  EXPECT_EQ(*cache.get(key, {}), TileReply{TileReply::Empty{}});
  // A default image has no valid pixels, so `put` reports the reason and writes nothing.
  EXPECT_EQ(cache.put(key, {}, TileReply{TileReply::Image{}}).error().reason(), "invalid cache tile");
}

TEST(SourcedTileCache, reads_entries_by_the_stored_form_only) {
  tervane_testkit::TempDir tmp;
  SourcedCache cache{tmp.path(), sourced_cache_budget};
  const auto key = save_key();
  const auto file = *cache.path(key);
  const std::string sources = R"([["a.mca",{"len":1,"modified_ms":2}],["b.mca",null]])";
  const std::vector<MapSource> given{{"a.mca", FileStat{1, 2}}, {"b.mca", std::nullopt}};
  // Unknown fields and the positional array form are hits. A repeated field, a missing field, an
  // incomplete stat and an image of the wrong size are misses.
  const struct {
    std::string text;
    bool hit;
  } cases[] = {
      {R"({"sources":)" + sources + R"(,"reply":"Empty","extra":1})", true},
      {"[" + sources + R"(,"Empty"] )", true},
      {R"({"sources":)" + sources + R"(,"reply":"Empty","reply":"Empty"})", false},
      {R"({"sources":)" + sources + "}", false},
      {R"({"sources":[["a.mca",{"len":1}],["b.mca",null]],"reply":"Empty"})", false},
      {R"({"sources":)" + sources + R"(,"reply":{"Image":{"width":255,"height":256,"rgba":[]}}})", false},
  };
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // `get` reads it.
    std::ofstream(file, std::ios::trunc) << c.text;
    EXPECT_EQ(cache.get(key, given)->has_value(), c.hit) << c.text;
  }
}

}  // namespace
}  // namespace tervane_core::worlds::map
