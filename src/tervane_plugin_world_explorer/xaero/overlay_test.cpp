/*
 * Exercises reading and editing of Xaero waypoints on real files in a temporary folder. Most tests
 * call the plug-in's objects and apply through a fixture, form values and ids are checked on the
 * edit functions directly, and the last test goes through PluginHost. The usual path is to write a
 * file, read its objects, hand one of their ids to an update or delete, and compare the file's
 * bytes afterwards. Reads are cached for one second of a clock the fixture owns, so a test sees
 * new file content only after moving that clock, editing through the plug-in or asking for another
 * game.
 */
#include "tervane_plugin_world_explorer/xaero/overlay.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tervane_core/plugins/context.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_plugin_world_explorer/testing/scripted.hpp"
#include "tervane_plugin_world_explorer/world_explorer.hpp"
#include "tervane_plugin_world_explorer/xaero/edit.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_plugin_world_explorer::xaero::overlay {
namespace {

using tervane_plugin_api::map::EditAction;
using tervane_plugin_api::map::EditValues;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::MapPoint;
using tervane_plugin_api::map::ObjectEdit;
using tervane_plugin_api::map::SourceLink;
using tervane_plugin_api::plugin::Choice;
using tervane_plugin_api::plugin::Number;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::Text;
using tervane_plugin_api::plugin::Toggle;
using Kind = Dimension::Kind;

// What a newly created file must start with, byte for byte. It is four lines long, so the first
// waypoint written after it has the zero-based line number 4.
constexpr std::string_view header =
    "#\n#waypoint:name:initials:x:y:z:color:disabled:type:set:rotate_on_tp:tp_yaw:visibility_type:destination\n#\n"
    "sets:gui.xaero_default\n";

// The Xaero link has to stay last: tests that need a world without one drop it with
// links.pop_back(). The folder is the name below xaero/minimap.
WorldContext linked(std::string_view game, std::string_view folder, Kind dimension = Kind::Overworld) {
  WorldContext context;
  context.world = {WorldId::Save{std::string(game), "New World"}};
  context.links = {SourceLink{SourceLink::Kind::SaveFolder, "saves/New World", 0},
                   SourceLink{SourceLink::Kind::XaeroMinimap, std::string(folder), 0}};
  context.dimension = {dimension, {}};
  return context;
}

// One pair of limits serves both axes, so the area is a square. The minimum belongs to it and the
// maximum does not.
OverlayRequest around(const WorldContext& context, double min = -1000, double max = 1000) {
  OverlayRequest request;
  request.context = context;
  request.layer = std::string(layer_id);
  request.min_x = min;
  request.min_z = min;
  request.max_x = max;
  request.max_z = max;
  return request;
}

// A complete, acceptable form; tests erase or overwrite single keys to reach one check at a time.
// Empty initials make the edit derive them from the name, as "Base" gives "B".
EditValues form(std::string name, std::string initials = "") {
  return {{"name", Text{std::move(name)}},   {"initials", Text{std::move(initials)}}, {"x", Number{1}},
          {"has_y", Toggle{true}},           {"y", Number{70}},                       {"z", Number{2}},
          {"color", Choice{"3"}},            {"enabled", Toggle{true}},               {"rotate", Toggle{false}},
          {"yaw", Number{0}}};
}

// Puts the error kind in front of the message, so that one string comparison covers both: "notice"
// for Unavailable, "failure" for every other kind.
std::string outcome(const PluginResult<>& result) {
  if (result) return "ok";
  return (result.error().kind() == PluginError::Kind::Unavailable ? "notice " : "failure ") + result.error().message();
}

// Binary mode keeps "\r\n" as written, which the byte comparisons depend on. A file that cannot be
// opened reads as empty text.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A game folder read and written through the real host's call context, with a clock the test moves.
class Waypoints : public ::testing::Test {
 protected:
  Waypoints() {
    context.backups = dir.path() / "backups";
    std::filesystem::create_directories(*context.backups);
    std::filesystem::create_directories(dir.path() / "game");
  }

  PluginResult<std::vector<MapObject>> objects(const OverlayRequest& request) {
    return plugin.objects(context, request);
  }
  // The layer can be overridden only so that a test may send an edit to a layer that is not this
  // one.
  PluginResult<> apply(const WorldContext& world, decltype(EditAction::value) action,
                       std::string layer = std::string(layer_id)) {
    return plugin.apply(context, ObjectEdit{world, std::move(layer), EditAction{std::move(action)}});
  }
  // Relative to the game folder, unlike the paths given to dir.write, which name "game/"
  // themselves.
  std::filesystem::path file(std::string_view relative) const { return dir.path() / "game" / relative; }

  // Members are built in this order, and context needs both dir and plugin.manifest(), so it has
  // to come last.
  tervane_testkit::TempDir dir;
  std::chrono::steady_clock::time_point now{};
  // The plug-in reads the time through this fixture, so adding to now ages its cache without
  // waiting.
  world_explorer::WorldExplorer plugin{std::make_shared<testing::ScriptedGenerator>(), [this] { return now; }};
  tervane_core::plugins::context::Context context{plugin.manifest(), {}, dir.path() / "game", std::nullopt,
                                                  std::make_shared<const std::string>("en")};
};

TEST_F(Waypoints, ObjectsCarryTheWaypointsOfTheWorldAndDimensionInsideTheBounds) {
  dir.write("game/xaero/minimap/Srv/dim%0/mw$default_1.txt",
            std::string(header) +
                "waypoint:Home:H:0:64:0:19:false:0:gui.xaero_default:false:0:0:false\n"
                "waypoint:Edge:E:100:~:5:25:false:0:builds:false:0:0:false\n"
                "waypoint:Grave:X:5:~:5:4:true:2:gui.xaero_default:false:0:0:false\n");
  // The same file name in another dimension and in another folder: neither waypoint may show up
  // among the objects of Srv's overworld.
  dir.write("game/xaero/minimap/Srv/dim%-1/mw$default_1.txt", "waypoint:Hell:H:1:2:3:4:false:0:s\n");
  dir.write("game/xaero/minimap/Other/dim%0/mw$default_1.txt", "waypoint:Far:F:1:2:3:4:false:0:s\n");

  auto found = objects(around(linked("g", "Srv"), 0, 100));
  ASSERT_TRUE(found) << found.error().to_string();
  ASSERT_EQ(found->size(), 2U);  // x 100 lies on the maximum and is left out
  const auto& home = (*found)[0];
  EXPECT_EQ(home.name, "Home");
  // The number after "#" counts lines of the file from zero, comments included.
  EXPECT_EQ(home.raw_id, "mw$default_1.txt#4");
  // The id covers the raw line with its line break, so a change of any byte in the line makes the
  // id stale.
  EXPECT_EQ(home.id, edit::object_id("mw$default_1.txt", 4,
                                      "waypoint:Home:H:0:64:0:19:false:0:gui.xaero_default:false:0:0:false\n"));
  EXPECT_EQ(home.color, (Rgb{243, 139, 170}));
  EXPECT_EQ(home.label, "map-xaero-waypoint");
  EXPECT_EQ(home.order, 5);
  EXPECT_FALSE(home.detail);
  // Field 6 is the color. The file holds 19, yet the form starts at choice 10.
  EXPECT_EQ(std::get<tervane_plugin_api::plugin::SettingKind::Choice>(home.edit_fields[6].kind.value).initial, "10");
  // Grave differs from Home in being disabled and of type 2; its label, order and icon are those
  // of a death point.
  const auto& grave = (*found)[1];
  EXPECT_EQ(grave.label, "map-xaero-death");
  EXPECT_EQ(grave.order, -5);
  EXPECT_EQ(std::get<MapObjectKind::Point>(grave.kind.value).icon, static_cast<tervane_plugin_api::map::MapIcon>(43));

  // Goes past the cache's one second, so the next request reads the file again.
  now += std::chrono::seconds(2);
  auto edge_request = around(linked("g", "Srv"));
  // Only x is narrowed, to 100 up to 101. Edge at x 100 now lies on the minimum and is found,
  // where the first request had it on the maximum.
  edge_request.min_x = 100;
  edge_request.max_x = 101;
  auto edge = objects(edge_request);
  ASSERT_TRUE(edge);
  ASSERT_EQ(edge->size(), 1U);
  EXPECT_EQ((*edge)[0].color, (Rgb{170, 170, 170}));
  // A set other than the default one is shown as the detail; Home, in gui.xaero_default, has none.
  EXPECT_EQ((*edge)[0].detail, "builds");

  // A linked folder that does not exist gives an empty list, not an error, and so does a world
  // without a Xaero link.
  EXPECT_TRUE(objects(around(linked("g", "Missing")))->empty());
  WorldContext unlinked = linked("g", "Srv");
  unlinked.links.pop_back();
  EXPECT_TRUE(objects(around(unlinked))->empty());
  auto infinite = around(linked("g", "Srv"));
  infinite.max_x = std::numeric_limits<double>::infinity();
  EXPECT_EQ(objects(infinite).error().message(), "invalid waypoint bounds");
}

TEST_F(Waypoints, OneMalformedLineFailsTheRequestAndCommentsNever) {
  dir.write("game/xaero/minimap/Srv/dim%0/mw$default_1.txt",
            "#waypoint:x\nwaypoint:a:b:1:2:3:4:false:0:s\n");
  // Color 300 does not fit the 0 to 255 a color may hold, so the line is malformed. The other file
  // in the folder is readable, but its waypoint is not returned either.
  dir.write("game/xaero/minimap/Srv/dim%0/mw$b_1.txt", "waypoint:a:b:1:2:3:300:false:0:s\n");
  auto failed = objects(around(linked("g", "Srv")));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), PluginError::unavailable("map-xaero-unreadable"));
}

TEST_F(Waypoints, TheCacheServesOneSecondPerGameAndAnEditClearsIt) {
  const auto path = "game/xaero/minimap/Srv/dim%0/mw$default_1.txt";
  dir.write(path, "waypoint:One:O:1:2:3:4:false:0:s\n");
  ASSERT_EQ(objects(around(linked("g", "Srv")))->size(), 1U);
  dir.write(path, "waypoint:One:O:1:2:3:4:false:0:s\nwaypoint:Two:T:1:2:3:4:false:0:s\n");
  // One millisecond short of expiry, so the second waypoint on disk must stay unseen.
  now += std::chrono::milliseconds(999);
  EXPECT_EQ(objects(around(linked("g", "Srv")))->size(), 1U);  // still the copy read a moment ago

  // Another game with a Xaero folder of the same name never gets this game's copy.
  auto other = objects(around(linked("h", "Srv")));
  ASSERT_TRUE(other);
  // Both games lead to the same folder on disk here, so two waypoints prove a fresh read while the
  // copy kept for "g" still holds one.
  EXPECT_EQ(other->size(), 2U);

  now += std::chrono::milliseconds(1);
  dir.write(path, "waypoint:One:O:1:2:3:4:false:0:s\n");
  EXPECT_EQ(objects(around(linked("g", "Srv")))->size(), 1U);
  ASSERT_EQ(outcome(apply(linked("g", "Srv"), EditAction::Create{{5, 5}, form("New")})), "ok");
  // The clock has not moved since the last read, so only the edit can have dropped the copy that
  // held one waypoint.
  EXPECT_EQ(objects(around(linked("g", "Srv")))->size(), 2U);  // read again at once after the edit
}

TEST_F(Waypoints, CreateStartsANetherFileWithTheHeaderOrJoinsTheFirstFile) {
  // Neither file nor folder exists yet. The form's own x 1 and z 2 win over the clicked point.
  ASSERT_EQ(outcome(apply(linked("g", "Srv", Kind::Nether), EditAction::Create{{-2.5, 7.5}, form("Base")})), "ok");
  EXPECT_EQ(read(file("xaero/minimap/Srv/dim%-1/mw$default_1.txt")),
            std::string(header) + "waypoint:Base:B:1:70:2:3:false:0:gui.xaero_default:false:0:0:false\n");

  // The file that sorts second is written first, so the order of creation cannot explain why
  // mw$a_1.txt is chosen.
  dir.write("game/xaero/minimap/Srv/dim%0/mw$b_1.txt", "sets:x\n");
  // Without a line break at its end, the file must get one before the new line, or the waypoint
  // would run on from "sets:x".
  dir.write("game/xaero/minimap/Srv/dim%0/mw$a_1.txt", "sets:x");
  auto values = form("Here");
  // With x missing, the clicked point fills it in: -2.5 rounds away from zero to -3. The form
  // still holds z, so 7.5 is not used.
  values.erase("x");
  ASSERT_EQ(outcome(apply(linked("g", "Srv"), EditAction::Create{{-2.5, 7.5}, values})), "ok");
  EXPECT_EQ(read(file("xaero/minimap/Srv/dim%0/mw$a_1.txt")),
            "sets:x\nwaypoint:Here:H:-3:70:2:3:false:0:gui.xaero_default:false:0:0:false\n");
}

TEST_F(Waypoints, CreateNeverReplacesAFileItCouldNotRead) {
  // Too large to read, yet there: the edit fails with the read's own error and the file stays.
  const auto path = file("xaero/minimap/Srv/dim%0/mw$default_1.txt");
  dir.write("game/xaero/minimap/Srv/dim%0/mw$default_1.txt", "");
  // Grows the empty file to 40 times 2^20, or 41,943,040 bytes, which is over the read limit.
  std::filesystem::resize_file(path, 40U << 20U);
  EXPECT_EQ(outcome(apply(linked("g", "Srv"), EditAction::Create{{0, 0}, form("Base")})),
            "notice file is too large");
  EXPECT_EQ(std::filesystem::file_size(path), 40U << 20U);
}

TEST_F(Waypoints, FormValuesAreChecked) {
  const auto long_name = std::string(32, 'a');
  struct Case {
    EditValues values;
    std::string outcome;
  };
  auto no_yaw = form("a");
  no_yaw.erase("yaw");
  auto far = form("a");
  far["x"] = Number{30'000'001};
  // Text the player can correct gives a notice, while a missing or out-of-range number gives a
  // failure. A name may have 32 characters but not 33. A line break at its end is trimmed away,
  // but one inside is refused, since it would split the waypoint's line in two.
  const Case cases[] = {
      {form(long_name), "ok"},
      {form(long_name + "a"), "notice map-edit-name-invalid"},
      {form("   "), "notice map-edit-name-invalid"},
      {form("a\nb"), "notice map-edit-name-invalid"},
      {form("ab\n"), "ok"},
      {form("a", "abc"), "notice map-edit-initials-invalid"},
      {no_yaw, "failure bad yaw"},
      {far, "failure bad x"},
  };
  for (const auto& [values, expected] : cases) {
    auto built = edit::build(values, std::nullopt);
    // Drops the built waypoint and keeps only success or error, the shape outcome takes.
    EXPECT_EQ(outcome(built ? PluginResult<>() : PluginResult<>(std::unexpected(built.error()))), expected);
  }
  // Derived initials are the upper case of the first character, not of the first byte. Upper case
  // may be longer, as "ß" becomes the two letters "SS".
  EXPECT_EQ(edit::build(form("éclair"), std::nullopt)->initials, "É");
  EXPECT_EQ(edit::build(form("ß"), std::nullopt)->initials, "SS");
  EXPECT_EQ(edit::build(form("ab\n"), std::nullopt)->name, "ab");
}

TEST_F(Waypoints, ChangesKeepEveryOtherLineAndRefuseStaleIds) {
  std::string text = "#\r\n";
  for (int line = 1; line < 10; ++line) {
    text += "waypoint:W" + std::to_string(line) + ":W:" + std::to_string(line) + ":~:0:1:false:0:s:false:0:0:true" +
            (line % 2 == 0 ? "\r\n" : "  \n");
  }
  text += "sets:s";
  dir.write("game/xaero/minimap/Srv/dim%0/mw$default_1.txt", text);
  auto found = objects(around(linked("g", "Srv")));
  ASSERT_TRUE(found);
  const auto& seventh = (*found)[6];
  ASSERT_EQ(seventh.raw_id, "mw$default_1.txt#7");

  ASSERT_EQ(outcome(apply(linked("g", "Srv"), EditAction::Update{seventh.id, form("Moved")})), "ok");
  auto lines = text;
  const auto start = lines.find("waypoint:W7");
  // The old line's trailing spaces spoil its last field, so the mod's destination flag reads false.
  lines.replace(start, lines.find('\n', start) - start, "waypoint:Moved:M:1:70:2:3:false:0:s:false:0:0:false");
  EXPECT_EQ(read(file("xaero/minimap/Srv/dim%0/mw$default_1.txt")), lines);

  EXPECT_EQ(outcome(apply(linked("g", "Srv"), EditAction::Update{seventh.id, form("Again")})),
            "notice map-edit-stale");
  EXPECT_EQ(outcome(apply(linked("g", "Srv"), EditAction::Delete{edit::object_id("mw$default_1.txt", 40, "x")})),
            "notice map-edit-stale");
  ASSERT_EQ(outcome(apply(linked("g", "Srv"), EditAction::Delete{(*found)[0].id})), "ok");
  // The first three bytes are "#\r\n"; the search from there finds the end of W1's line, which is
  // gone along with its ending.
  EXPECT_EQ(read(file("xaero/minimap/Srv/dim%0/mw$default_1.txt")), lines.substr(0, 3) + lines.substr(lines.find('\n', 3) + 1));
  // An id of another layer and an id lacking its third part are failures, told apart from a stale
  // one.
  EXPECT_EQ(outcome(apply(linked("g", "Srv"), EditAction::Delete{"save.positions:x"})), "failure not a waypoint");
  EXPECT_EQ(outcome(apply(linked("g", "Srv"), EditAction::Delete{"xaero.waypoints:a:b"})), "failure bad waypoint id");
  // The deletion moved W2 up a line, so this id is stale by now. The answers here and below show
  // that layer and link are checked before the id is matched to the file.
  EXPECT_EQ(outcome(apply(linked("g", "Srv"), EditAction::Delete{(*found)[1].id}, "litematica.placements")),
            "failure unknown layer");
  WorldContext unlinked = linked("g", "Srv");
  unlinked.links.pop_back();
  EXPECT_EQ(outcome(apply(unlinked, EditAction::Delete{(*found)[1].id})), "notice map-edit-unlinked");
}

TEST(XaeroEditIds, FingerprintsAndIdsReadBack) {
  // Pins the exact values: eight hex digits with the leading zero kept, and a value for empty text
  // as well.
  EXPECT_EQ(edit::fingerprint("abc"), "0541574b");
  EXPECT_EQ(edit::fingerprint(""), "84222325");
  // A file name may itself contain ":", so the line and the fingerprint have to be taken from the
  // end of the id.
  auto id = edit::parse_id(edit::object_id("mw$a:b_1.txt", 7, "x"));
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, (edit::WaypointId{"mw$a:b_1.txt", 7, edit::fingerprint("x")}));
  // The line number follows the waypoint numbers' rule for signs: a plus is accepted, a minus is
  // not.
  EXPECT_EQ(edit::parse_id("xaero.waypoints:f:+3:abc")->line, 3U);
  EXPECT_FALSE(edit::parse_id("xaero.waypoints:f:-3:abc"));
}

// Through the real host: the edited file keeps its other lines, the old version stays behind as
// a backup, and the host never stops the plug-in for an expected refusal.
TEST(XaeroInTheHost, AnEditKeepsABackupOfTheOldFile) {
  tervane_testkit::TempDir dir;
  // Ten fields are the fewest a waypoint line may have.
  const std::string before = "#\r\nwaypoint:A:A:1:~:1:1:false:0:s\r\nwaypoint:B:B:2:~:2:2:false:0:s\r\n";
  dir.write("game/xaero/minimap/Srv/dim%0/mw$default_1.txt", before);
  auto pool = std::make_shared<tervane_runtime::WorkerPool>(
      tervane_runtime::WorkerPoolOptions{.workers = 1, .max_blocking_threads = 4});
  auto host = tervane_core::plugins::PluginHost::make({std::make_shared<world_explorer::WorldExplorer>()}, {}, pool);
  const auto world = linked("g", "Srv");
  auto found = host->map_objects("tervane.world-explorer", "xaero.waypoints", around(world),
                                 tervane_transfer::CancellationToken(), dir.path() / "game");
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 2U);
  auto done = host->map_apply("tervane.world-explorer", "xaero.waypoints",
                              ObjectEdit{world, "xaero.waypoints", EditAction{EditAction::Delete{(*found)[0].id}}},
                              tervane_transfer::CancellationToken(), dir.path() / "game", dir.path() / "backups");
  ASSERT_TRUE(done);
  EXPECT_EQ(read(dir.path() / "game/xaero/minimap/Srv/dim%0/mw$default_1.txt"),
            "#\r\nwaypoint:B:B:2:~:2:2:false:0:s\r\n");
  bool kept = false;
  // Looks for the old bytes in any file below the folder, so the test does not depend on how
  // backups are named or nested.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path() / "backups")) {
    kept = kept || (entry.is_regular_file() && read(entry.path()) == before);
  }
  EXPECT_TRUE(kept);
  auto stale = host->map_apply("tervane.world-explorer", "xaero.waypoints",
                               ObjectEdit{world, "xaero.waypoints", EditAction{EditAction::Delete{(*found)[0].id}}},
                               tervane_transfer::CancellationToken(), dir.path() / "game", dir.path() / "backups");
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message, "map-edit-stale");
  // A plug-in the host had stopped could not answer this request.
  EXPECT_TRUE(host->map_objects("tervane.world-explorer", "xaero.waypoints", around(world),
                                tervane_transfer::CancellationToken(), dir.path() / "game"));
}

}  // namespace
}  // namespace tervane_plugin_world_explorer::xaero::overlay
