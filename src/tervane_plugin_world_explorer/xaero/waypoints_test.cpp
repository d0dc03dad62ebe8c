/*
 * Feeds fixed strings through the naming helpers and the waypoint reader and writer, and compares
 * what comes back. The naming tests turn folder and file names into dimensions and name parts, and
 * back where that works. The waypoint tests read single lines or whole texts, change some with
 * push, replace and remove, and compare the bytes written. No test touches the disk or leaves
 * state for another, so they can run in any order.
 */
#include "tervane_plugin_world_explorer/xaero/waypoints.hpp"

#include <gtest/gtest.h>

#include "tervane_plugin_world_explorer/xaero/naming.hpp"

namespace tervane_plugin_world_explorer::xaero::waypoints {
namespace {

using Kind = Dimension::Kind;

// Flattens the result to one string, so that a failed comparison prints readably and "none" stays
// apart from a custom dimension with an empty id.
std::string describe(const std::optional<Dimension>& dimension) {
  if (!dimension) return "none";
  switch (dimension->kind) {
    case Kind::Overworld: return "Overworld";
    case Kind::Nether: return "Nether";
    case Kind::End: return "End";
    case Kind::Custom: break;
  }
  return "Custom " + dimension->custom;
}

TEST(XaeroNaming, DimensionFoldersReadAsTheModNamesThem) {
  // After "dim%" the first "$" becomes ":" and each "%" becomes "/", while later "$" signs stay,
  // so "dim%a$b$c" reads as "a:b$c". A bare "dim%" is still a custom dimension, with an empty id.
  // The prefix and the plain names are case-sensitive.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"dim%0", "Overworld"},          {"dim%-1", "Nether"},      {"dim%1", "End"},
      {"Overworld", "Overworld"},      {"Nether", "Nether"},      {"The End", "End"},
      {"dim%minecraft$overworld", "Custom minecraft:overworld"}, {"dim%a$b$c", "Custom a:b$c"},
      {"dim%a%b$c", "Custom a/b:c"},   {"dim%", "Custom "},       {"DIM%0", "none"},
      {"dim", "none"},                 {"overworld", "none"},
  };
  for (const auto& [folder, expected] : cases) {
    EXPECT_EQ(describe(naming::dimension_of(folder)), expected) << folder;
  }
}

// The inversion holds for ids with one colon. Both "a:b:c" and "a:b$c" belong to the folder
// "dim%a$b$c", which reads back as the second, so an id with two colons does not survive the round
// trip.
TEST(XaeroNaming, FolderOfInvertsDimensionOf) {
  EXPECT_EQ(naming::folder_of({Kind::Nether, {}}), "dim%-1");
  EXPECT_EQ(naming::folder_of({Kind::Custom, "a:b/c"}), "dim%a$b%c");
  EXPECT_EQ(naming::folder_of({Kind::Custom, "a:b:c"}), "dim%a$b$c");
  EXPECT_EQ(describe(naming::dimension_of("dim%a$b$c")), "Custom a:b$c");
  for (const Dimension& dimension : {Dimension{Kind::Overworld, {}}, Dimension{Kind::End, {}},
                                     Dimension{Kind::Custom, "mod:deep/caves"}}) {
    EXPECT_EQ(naming::dimension_of(naming::folder_of(dimension)), dimension);
  }
}

TEST(XaeroNaming, OnlyWaypointFilesOfTheWorldCount) {
  const std::string base = "xaero/minimap/Server_x/";
  // The name is a view into the path, which must outlive it.
  const std::string overworld = base + "dim%0/mw$default_1.txt";
  auto found = naming::waypoint_file(overworld, "Server_x");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->first, (Dimension{Kind::Overworld, {}}));
  EXPECT_EQ(found->second, "mw$default_1.txt");
  // The path here is a temporary, gone after this statement, so the checks below read the
  // dimension and leave the name view alone.
  auto nether = naming::waypoint_file(base + "dim%-1/waypoints.txt", "Server_x");
  ASSERT_TRUE(nether);
  EXPECT_EQ(nether->first, (Dimension{Kind::Nether, {}}));
  // One reason to refuse per path: a deeper folder, no "_" part, an upper-case ending, a sync
  // copy, an unknown dimension folder, a name that starts with neither known form, and a numbered
  // backup.
  for (const std::string& path :
       {base + "dim%0/sub/mw$default_1.txt", base + "dim%0/mw$default.txt", base + "dim%0/mw$default_1.TXT",
        base + "dim%0/mw$default_1.sync-conflict-x.txt", base + "Overworld-2/mw$default_1.txt",
        base + "dim%0/notes_1.txt", base + "dim%0/mw$default_1.txt.backup3"}) {
    EXPECT_FALSE(naming::waypoint_file(path, "Server_x")) << path;
  }
  // "Server" is only the beginning of "Server_x"; the world folder has to match as a whole.
  EXPECT_FALSE(naming::waypoint_file(base + "dim%0/mw$default_1.txt", "Server"));
}

TEST(XaeroNaming, TransientCopiesAreRecognised) {
  for (const std::string_view name : {"a.temp", "a.outdated", "a.sync-conflict-1.txt", ".lock", "x.txt.backup3"}) {
    EXPECT_TRUE(naming::is_transient(name)) << name;
  }
  // A backup ending counts only with its number and only at the very end of the name.
  for (const std::string_view name : {"x.txt.backup", "x.backup3.txt", "mw$default_1.txt"}) {
    EXPECT_FALSE(naming::is_transient(name)) << name;
  }
  EXPECT_EQ(naming::parse_file_name("mw$default_1.txt"), (std::pair<std::string, std::string>{"mw$default", "1"}));
  // The stem splits at underscores into "mw$a", "b%us%c" and "d". "%us%" then reads as a literal
  // "_", and the third part is dropped.
  EXPECT_EQ(naming::parse_file_name("mw$a_b%us%c_d.txt"), (std::pair<std::string, std::string>{"mw$a", "b_c"}));
}

// The waypoint of a line that must read; a default one (and a failure) when it does not.
Waypoint parsed(std::string_view line) {
  auto waypoint = parse_line(line);
  EXPECT_TRUE(waypoint) << line;
  return waypoint.value_or(Waypoint{});
}

// The ten parts include the leading "waypoint" tag and end with the set.
TEST(XaeroWaypoints, TenPartLinesReadWithDefaultsForTheRest) {
  Waypoint expected;
  expected.name = "a";
  expected.initials = "b";
  expected.x = 1;
  expected.z = 3;
  expected.color = 4;
  EXPECT_EQ(parsed("waypoint:a:b:1:~:3:4:false:0:gui.xaero_default"), expected);
  // Unreadable text in the optional places after the set falls back to the defaults instead of
  // spoiling the line.
  EXPECT_EQ(parsed("waypoint:a:b:1:~:3:4:false:0:gui.xaero_default:abc:abc"), expected);
  EXPECT_EQ(parsed("waypoint:a:b:1:~:3:+7:false:0:s").color, 7);
  // Only lower-case "true" can disable a waypoint; "True" counts as false.
  EXPECT_EQ(parsed("waypoint:a:b:1:~:3:7:True:0:s").disabled, false);
}

TEST(XaeroWaypoints, BadNumbersMakeALineMalformed) {
  // In order: x is no number, colour 256 is one above a byte, colour is negative, colour is empty,
  // x is one above the 32-bit maximum, y is neither "~" nor a number, and the set is missing,
  // which leaves nine parts.
  for (const std::string_view line : {
           "waypoint:a:b:x:~:3:4:false:0:s", "waypoint:a:b:1:~:3:256:false:0:s", "waypoint:a:b:1:~:3:-1:false:0:s",
           "waypoint:a:b:1:~:3::false:0:s", "waypoint:a:b:2147483648:~:3:4:false:0:s",
           "waypoint:a:b:1:y:3:4:false:0:s", "waypoint:a:b:1:~:3:4:false:0",
       }) {
    auto file = WaypointFile::parse(std::string(line) + "\n");
    ASSERT_EQ(file.lines.size(), 1U);
    EXPECT_TRUE(file.lines[0].malformed) << line;
  }
  // Without the exact prefix "waypoint:" at the very start, a line is plain text to keep, neither
  // a waypoint nor malformed.
  for (const std::string_view line : {"waypoint", "waypoints:x:y", "#waypoint:a:b:x:~:3:4:false:0:s", "sets:a"}) {
    auto file = WaypointFile::parse(line);
    EXPECT_FALSE(file.lines[0].malformed) << line;
    EXPECT_FALSE(file.lines[0].waypoint) << line;
  }
}

TEST(XaeroWaypoints, ColonsTravelAsDoubleSectionSigns) {
  Waypoint home;
  home.name = "Home: north";
  home.initials = "H";
  home.x = -120;
  home.z = 64;
  home.color = 10;
  EXPECT_EQ(format_line(home), "waypoint:Home§§ north:H:-120:~:64:10:false:0:gui.xaero_default:false:0:0:false");
  EXPECT_EQ(parse_line(format_line(home)), home);
  EXPECT_EQ(parsed("waypoint:A§§B:§:1:2:3:4:false:0:s").name, "A:B");
  // A single section sign is ordinary text; only the pair stands for a colon.
  EXPECT_EQ(parsed("waypoint:A§§B:§:1:2:3:4:false:0:s").initials, "§");
  // The shared form puts the dimension where the file line has its set and stops there. The colon
  // of a custom id becomes "-".
  EXPECT_EQ(share_string(home, {Kind::Custom, "mod:deep"}), "xaero-waypoint:Home§§ north:H:-120:~:64:10:false:0:"
                                                             "Internal-mod-deep-waypoints");
  EXPECT_TRUE(share_string(home, {Kind::Nether, {}}).ends_with(":0:Internal-the-nether-waypoints"));
}

TEST(XaeroWaypoints, UnchangedFilesWriteBackByteForByte) {
  for (const std::string_view text : {
           "#\r\nwaypoint:a:b:1:2:3:4:false:0:s\r\nsets:gui.xaero_default\r\n",
           "sets:x\nwaypoint:a:b:1:2:3:4:false:0:s",
           "waypoint:a:b:1:2:3:4:false:0:s   \n  \n\n",
           "",
       }) {
    EXPECT_EQ(WaypointFile::parse(text).text(), text);
  }
  EXPECT_EQ(WaypointFile::parse("a\nb").lines.size(), 2U);
  // A final line ending closes the line "b" and does not open an empty third one.
  EXPECT_EQ(WaypointFile::parse("a\nb\n").lines.size(), 2U);
}

TEST(XaeroWaypoints, PushStartsItsOwnLineWithTheFilesEnding) {
  Waypoint point;
  point.name = "p";
  point.initials = "P";
  const auto line = format_line(point);

  // An empty file has no ending to copy, so push falls back to "\n".
  WaypointFile empty = WaypointFile::parse("");
  empty.push(point);
  EXPECT_EQ(empty.text(), line + "\n");

  // The last line has no ending, so push must first complete it with the "\r\n" seen on the first
  // line; otherwise the waypoint would be glued to the "sets:" line.
  WaypointFile windows = WaypointFile::parse("#\r\nsets:gui.xaero_default");
  windows.push(point);
  EXPECT_EQ(windows.text(), "#\r\nsets:gui.xaero_default\r\n" + line + "\r\n");
  ASSERT_EQ(windows.lines.size(), 3U);
  EXPECT_EQ(windows.lines[2].waypoint, point);
}

TEST(XaeroWaypoints, PushAfterALastLineEndingInALoneCarriageReturnStillStartsALine) {
  Waypoint point;
  point.name = "p";
  point.initials = "P";
  const std::string kept = "waypoint:a:b:1:2:3:4:false:0:s";
  // A CRLF file cut before its last "\n", and one whose only line ends in "\r".
  for (const std::string& text : {"#\r\n" + kept + "\r", kept + "\r"}) {
    WaypointFile file = WaypointFile::parse(text);
    const auto count = file.lines.size();
    file.push(point);
    // Reading the written text again proves that the two waypoints are separate in the bytes, not
    // just in the vector of lines.
    const auto again = WaypointFile::parse(file.text());
    ASSERT_EQ(again.lines.size(), count + 1) << text;
    EXPECT_EQ(again.lines[count - 1].waypoint, parse_line(kept)) << text;
    EXPECT_EQ(again.lines[count].waypoint, point) << text;
  }
}

TEST(XaeroWaypoints, RemoveAndReplaceTouchOnlyWaypointLines) {
  const std::string text = "#c\nwaypoint:a:b:1:2:3:4:false:0:s\r\nwaypoint:bad\nsets:x";
  auto file = WaypointFile::parse(text);
  Waypoint other;
  other.name = "o";
  // A comment, a malformed waypoint, the "sets:" line and an index past the end: all are refused
  // and the text stays as it was.
  for (const std::size_t index : {0U, 2U, 3U, 9U}) {
    EXPECT_FALSE(file.remove(index)) << index;
    EXPECT_FALSE(file.replace(index, other)) << index;
  }
  EXPECT_EQ(file.text(), text);
  EXPECT_TRUE(file.replace(1, other));
  // The new waypoint takes over the "\r\n" of the line it replaces, although the other lines end
  // in "\n".
  EXPECT_EQ(file.text(), "#c\n" + format_line(other) + "\r\nwaypoint:bad\nsets:x");
  // Removal hands back the waypoint and drops the line together with its ending.
  EXPECT_EQ(file.remove(1), other);
  EXPECT_EQ(file.text(), "#c\nwaypoint:bad\nsets:x");
}

}  // namespace
}  // namespace tervane_plugin_world_explorer::xaero::waypoints
