/*
 * Tests the plug-in's tab and its map layer against a temporary game folder, read through the real
 * host's call context. The tab tests send action strings and inspect the effects that come back,
 * down to the bytes of the CSV. The placement tests write a config file in the mod's layout next
 * to built schematics and compare the outlines; the geometry and file names are also checked
 * directly.
 */
#include "tervane_plugin_litematica/litematica.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_core/plugins/context.hpp"
#include "tervane_plugin_litematica/overlay.hpp"
#include "tervane_plugin_litematica/tab.hpp"
#include "tervane_plugin_litematica/testing/schematic.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_plugin_litematica::litematica {
namespace {

using tervane_plugin_api::map::Dimension;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::map::WorldId;
using tervane_plugin_api::view::Effect;
using Kind = Dimension::Kind;

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A game folder behind the real host's call context, in the given language.
class Game {
 public:
  explicit Game(const std::string& locale = "en")
      : context(plugin.manifest(), {}, dir.path(), std::nullopt, std::make_shared<const std::string>(locale)) {}
  // The size is passed along with the pointer because a schematic's bytes may contain zeros.
  void put(const std::string& path, const std::vector<std::uint8_t>& bytes) const {
    dir.write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  // Sends a marker as the state and checks that it comes back untouched. EXPECT is used since
  // ASSERT cannot be used in a function that returns a value.
  std::vector<Effect> act(std::string_view action) {
    auto answer = plugin.update(context, tervane_json::Value("kept"), action);
    EXPECT_TRUE(answer);
    EXPECT_EQ(answer->state, tervane_json::Value("kept"));
    return answer->effects;
  }

  // The order of these members matters: the context is built from the folder's path and the
  // plug-in's manifest, so both must be declared before it.
  tervane_testkit::TempDir dir;
  Litematica plugin;
  tervane_core::plugins::context::Context context;
};

// Eight blocks: five of stone, one of the id with a comma and quotes, two of the one that begins
// with "=". The last two ids need quoting and the formula guard in the CSV.
const testing::RegionSpec house{"Main", {4, 1, 2}, {"minecraft:stone", "a,\"b\"", "=cmd()"}, {0, 0, 0, 1, 2, 2, 0, 0}};

TEST(SchematicsTab, ExportsTheMaterialListAsCsv) {
  Game english;
  // A subfolder and an upper-case extension are both accepted.
  english.put("schematics/sub/House.LITEMATIC", testing::schematic({house}));
  auto effects = english.act("export:schematics/sub/House.LITEMATIC");
  ASSERT_EQ(effects.size(), 1U);
  const auto& file = std::get<Effect::SaveFile>(effects[0].value);
  // The upper-case extension stays in the name, while the lower-case one further down is removed,
  // even when it is doubled.
  EXPECT_EQ(file.name, "House.LITEMATIC-materials.csv");
  // The bytes in front are the UTF-8 byte order mark. The literal is split after them because the
  // B of "Block" would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(text_of(file.bytes), "\xEF\xBB\xBF" "Block,Count,Stacks\r\nminecraft:stone,5,5\r\n'=cmd(),2,2\r\n"
                                 "\"a,\"\"b\"\"\",1,1\r\n");

  // "e" is not English, so the file name and header come out in Chinese.
  Game chinese("e");
  chinese.put("schematics/House.litematic.litematic", testing::schematic({{"R", {1, 1, 1}, {"minecraft:air"}, {0}}}));
  auto air = chinese.act("export:schematics/House.litematic.litematic");
  const auto& only_header = std::get<Effect::SaveFile>(air.at(0).value);
  EXPECT_EQ(only_header.name, "House-材料清单.csv");
  EXPECT_EQ(text_of(only_header.bytes), "\xEF\xBB\xBF方块,数量,组数\r\n");
}

TEST(SchematicsTab, CellsAreQuotedAndGuardedAgainstFormulas) {
  // Cells starting with "+", "-", "@", a tab or a carriage return get an apostrophe in front, and
  // cells containing line breaks are quoted. The last row needs both, with the apostrophe inside
  // the quotes.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"minecraft:oak_log", "minecraft:oak_log"}, {"a\rb", "\"a\rb\""}, {"a\nb", "\"a\nb\""},
      {"+1", "'+1"},  {"-1", "'-1"},  {"@x", "'@x"},  {"\tx", "'\tx"},  {"\rx", "\"'\rx\""},
  };
  for (const auto& [cell, written] : cases) EXPECT_EQ(tab::csv_cell(cell), written) << cell;
  // Larger counts come first and equal ones go by id. 200 is 3 × 64 + 8, and 70 is 64 + 6.
  const format::Materials tie{{"minecraft:b", 70}, {"minecraft:a", 70}, {"minecraft:c", 200}};
  // Skips the three bytes of the byte order mark.
  EXPECT_EQ(tab::material_csv("en", tie).substr(3),
            "Block,Count,Stacks\r\nminecraft:c,200,3 stacks + 8\r\nminecraft:a,70,1 stack + 6\r\n"
            "minecraft:b,70,1 stack + 6\r\n");
}

TEST(SchematicsTab, RefusalsAreNoticesAndOtherActionsDoNothing) {
  Game game;
  game.put("schematics/broken.litematic", {1, 2, 3});
  // In turn: a step out of the folder, another folder, the folder itself, and a wrong extension.
  for (const std::string_view action : {"export:schematics/../x.litematic", "export:saves/x.litematic",
                                        "export:schematics/", "reveal:schematics/a.txt"}) {
    auto effects = game.act(action);
    ASSERT_EQ(effects.size(), 1U) << action;
    EXPECT_EQ(std::get<Effect::Notice>(effects[0].value).text, "not a schematic") << action;
  }
  EXPECT_EQ(std::get<Effect::Notice>(game.act("export:schematics/broken.litematic").at(0).value).text,
            "Not exported: this schematic cannot be read");
  // A missing file gives the same notice as a damaged one.
  EXPECT_EQ(std::get<Effect::Notice>(game.act("export:schematics/gone.litematic").at(0).value).text,
            "Not exported: this schematic cannot be read");
  // No such file was written: revealing checks the form of the path, not whether it exists.
  EXPECT_EQ(std::get<Effect::ShowPath>(game.act("reveal:schematics/a.litematic").at(0).value).path,
            "schematics/a.litematic");
  EXPECT_TRUE(game.act("open").empty());
  EXPECT_TRUE(game.act("").empty());

  tervane_plugin_api::analysis::GameFacts facts;
  // No mod is listed here; the file in the folder is enough, damaged as it is.
  EXPECT_TRUE(game.plugin.appears(facts, game.context));
  Game empty;
  EXPECT_FALSE(empty.plugin.appears(facts, empty.context));
  facts.mods.push_back({"litematica", "Litematica", "1", "l.jar"});
  EXPECT_TRUE(empty.plugin.appears(facts, empty.context));
}

using overlay::Mirror;
using overlay::Rotation;
using overlay::Transform;
using overlay::Vector;

TEST(LitematicaPlacements, FootprintsTurnAndMirrorAsPlaced) {
  // Four corners with the first repeated, so the outline is a closed ring of five points.
  const auto box = [](double x0, double z0, double x1, double z1) {
    return std::vector<MapPoint>{{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}, {x0, z0}};
  };
  const Vector origin{100, 64, 200};
  EXPECT_EQ(overlay::footprint(origin, {}, {10, 5, 3}, {}, {}), box(100, 200, 110, 203));
  // A clockwise quarter turn sends (x, z) to (−z, x). Depth 0 to 2 becomes x −2 to 0, so blocks 98
  // to 100 with the far edge at 101, and the width of 10 now runs along z.
  EXPECT_EQ(overlay::footprint(origin, {}, {10, 5, 3}, {Mirror::None, Rotation::Clockwise90}, {}),
            box(98, 200, 101, 210));
  // A size of −4 covers the blocks 97 to 100, the origin's block included, so the edges are 97 and
  // 101.
  EXPECT_EQ(overlay::footprint(origin, {}, {-4, 1, 1}, {}, {}), box(97, 200, 101, 201));
  // The mirror comes before the turn: (3, 1) becomes (−3, 1) and then (−1, −3). The other order
  // would give (1, 3).
  EXPECT_EQ(overlay::apply({3, 0, 1}, {Mirror::FrontBack, Rotation::Clockwise90}), (Vector{-1, 0, -3}));
  EXPECT_FALSE(overlay::footprint({30'000'002, 0, 0}, {}, {1, 1, 1}, {}, {}));
  EXPECT_FALSE(overlay::footprint({30'000'001, 0, 0}, {}, {1, 1, 1}, {}, {}));  // its far edge is past the world

  // The dimension's id is written with "_" for ":", while the port of the server below keeps its
  // colon.
  EXPECT_EQ(overlay::config_path({WorldId::Save{"g", "New World"}}, {Kind::Nether, {}}),
            "config/litematica/litematica_New World_dim_minecraft_the_nether.json");
  EXPECT_EQ(overlay::config_path({WorldId::Server{"g", "mc.example:25565"}}, {Kind::End, {}}),
            "config/litematica/litematica_mc.example:25565_dim_minecraft_the_end.json");
  // The name becomes part of a path, so separators and ".." give no path at all.
  EXPECT_FALSE(overlay::config_path({WorldId::Save{"g", "a/b"}}, {}));
  EXPECT_FALSE(overlay::config_path({WorldId::Save{"g", "x..y"}}, {}));
  // A bare seed has neither a save folder nor a server address to name a file after.
  EXPECT_FALSE(overlay::config_path({WorldId::Seed{1, "1.21"}}, {}));
  EXPECT_FALSE(overlay::config_path({WorldId::Save{"g", "w"}}, {Kind::Custom, "a:b"}));
}

// The origin and regions are passed as raw JSON text, so a test can write malformed ones. `extra`
// goes straight after the region list and must bring its own comma.
std::string placement(std::string_view schematic, std::string_view origin, std::string_view regions,
                      std::string_view extra = "") {
  return fmt::format(R"({{"enabled":true,"schematic":"{}","origin":[{}],"mirror":"NONE","rotation":"NONE",)"
                     R"("placements":[{}]{}}})",
                     schematic, origin, regions, extra);
}

std::string region(std::string_view name, std::string_view pos = "0,0,0", bool enabled = true) {
  return fmt::format(R"({{"name":"{}","placement":{{"enabled":{},"pos":[{}],"mirror":"NONE","rotation":"NONE"}}}})",
                     name, enabled, pos);
}

class Placements : public ::testing::Test {
 protected:
  Placements() {
    // Main needs 10 × 5 × 3 = 150 values and Roof 2 × 1 × 2 = 4.
    game.put("schematics/House.litematic",
             testing::schematic({{"Main", {10, 5, 3}, {"minecraft:stone"}, std::vector<std::uint32_t>(150, 0)},
                                 {"Roof", {2, 1, 2}, {"minecraft:stone"}, {0, 0, 0, 0}}}));
  }
  void placements(const std::string& list) const {
    // The file name has to match the world set in objects() and its default dimension, or the
    // layer would not find it. A second call overwrites the first list.
    game.dir.write("config/litematica/litematica_New World_dim_minecraft_overworld.json",
                   R"({"placements":{"placements":[)" + list + "]}}");
  }
  // The same two bounds serve both x and z, so the area asked for is a square.
  PluginResult<std::vector<tervane_plugin_api::map::MapObject>> objects(double min = -1e6, double max = 1e6) {
    OverlayRequest request;
    request.context.world = {WorldId::Save{"g", "New World"}};
    request.layer = "litematica.placements";
    request.min_x = min;
    request.min_z = min;
    request.max_x = max;
    request.max_z = max;
    return game.plugin.objects(game.context, request);
  }
  Game game;
};

TEST_F(Placements, RegionsBecomeClosedOutlinesNamedAfterThePlacement) {
  // Four backslashes in the source are two in the JSON and one in the path. A Windows path from
  // another folder still leads to the schematic of that name in this game. The colour −16711936 is
  // 0xFF00FF00: opaque green.
  placements(placement("C:\\\\Games\\\\schematics\\\\House.litematic", "100,64,200",
                       region("Main") + "," + region("Roof", "0,5,0"), R"(,"bb_color":-16711936)") +
             "," + placement("House.litematic", "0,70,0", region("Main"), R"(,"name":"Solo")"));
  auto found = objects();
  ASSERT_TRUE(found) << found.error().to_string();
  ASSERT_EQ(found->size(), 3U);
  // Without a name of its own the placement is called after its file, and the region is added to
  // tell the two outlines apart.
  EXPECT_EQ((*found)[0].name, "House · Main");
  // Layer, index of the placement, index of the region within it.
  EXPECT_EQ((*found)[0].id, "litematica.placements:0:0");
  EXPECT_EQ((*found)[0].detail, "Y 64 · 10×5×3");
  EXPECT_EQ((*found)[0].color, (tervane_plugin_api::map::Rgb{0, 255, 0}));
  EXPECT_EQ(std::get<MapObjectKind::Route>((*found)[0].kind.value).points.size(), 5U);
  EXPECT_EQ((*found)[1].name, "House · Roof");
  EXPECT_EQ((*found)[1].raw_id, "0:1");
  EXPECT_EQ((*found)[2].name, "Solo");
  EXPECT_FALSE((*found)[2].color);
  // The first placement spans x 100 to 110 and the third lies near 0, so nothing reaches a square
  // that starts at 111.
  ASSERT_TRUE(objects(111, 200));
  EXPECT_TRUE(objects(111, 200)->empty());  // outside the bounds
}

TEST_F(Placements, BadPlacementsAndRegionsAreSkippedWithTheirIndexesKept) {
  // By index: 0 is good, 1 has a fractional origin, 2 lacks a coordinate, 3 has an unknown
  // rotation, 4 has its first region disabled, 5 names a missing file and 6 lies past the world.
  placements(placement("House.litematic", "0,64,0", region("Main")) + "," +
             placement("House.litematic", "1.5,64,0", region("Main")) + "," +
             placement("House.litematic", "0,64", region("Main")) + "," + R"({"enabled":true,"schematic":"House.litematic","origin":[0,0,0],"mirror":"NONE",)"
                   R"("rotation":"CLOCKWISE_270","placements":[)" + region("Main") + "]}," +
             placement("House.litematic", "0,64,0", region("Main", "0,0,0", false) + "," + region("Roof")) + "," +
             placement("Missing.litematic", "0,64,0", region("Main")) + "," +
             placement("House.litematic", "30000002,64,0", region("Main")));
  auto found = objects();
  ASSERT_TRUE(found) << found.error().to_string();
  std::vector<std::string> ids;
  for (const auto& object : *found) ids.push_back(object.id);
  // Skipped entries still count, so an id keeps pointing at the same place in the config file.
  EXPECT_EQ(ids, (std::vector<std::string>{"litematica.placements:0:0", "litematica.placements:4:1"}));
}

TEST_F(Placements, ADamagedSchematicOrFileFailsTheLayer) {
  game.put("schematics/Bad.litematic", {0x0a, 0x00});
  // Unlike a missing schematic, a damaged one is not skipped: the good placement beside it is not
  // returned either.
  placements(placement("House.litematic", "0,64,0", region("Main")) + "," +
             placement("Bad.litematic", "0,64,0", region("Main")));
  EXPECT_EQ(objects().error(), tervane_plugin_api::plugin::PluginError::unavailable("map-litematica-unreadable"));
  // Valid JSON, but without the inner list, which counts as unreadable and not as an empty layer.
  game.dir.write("config/litematica/litematica_New World_dim_minecraft_overworld.json", R"({"placements":{}})");
  EXPECT_EQ(objects().error(), tervane_plugin_api::plugin::PluginError::unavailable("map-litematica-unreadable"));
}

TEST_F(Placements, AtMostTheFirst256PlacementsShow) {
  std::string list;
  // The comma goes before each item but the first, since JSON allows none after the last.
  for (int i = 0; i < 300; ++i) list += (i ? "," : "") + placement("House.litematic", "0,64,0", region("Roof"));
  placements(list);
  auto found = objects();
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 256U);
  // The first 256 are kept in file order, so the last index is 255.
  EXPECT_EQ(found->back().id, "litematica.placements:255:0");
}

}  // namespace
}  // namespace tervane_plugin_litematica::litematica
