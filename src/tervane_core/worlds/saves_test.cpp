/*
 * Checks listing, deleting, copying, importing and exporting of worlds against real files in a
 * temporary game folder. A test lays out worlds and archives, calls one of the `saves` functions,
 * then compares the returned value or error and what is left on disk. Copies and imports are built
 * under a hidden ".<name>.copying" entry of the saves folder and exports under a hidden file
 * beside the destination, and a rename then gives them their real name. The later tests look at
 * the time around that rename, by killing a process there or by recording the flushes. Snapshots
 * and flush logs start after the setup, so that they show the tested call alone.
 */
#include "tervane_core/worlds/saves.hpp"

#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_core/worlds/in_use.hpp"
#include "tervane_io/flush_log.hpp"
#include "tervane_nbt/writer.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/kill_at_rename.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds {
namespace {

namespace fs = std::filesystem;
using tervane_archive::testing::write_zip;
using tervane_archive::testing::ZipEntry;
using tervane_nbt::Tag;

// Gives a test its own temporary directory, so worlds left by one test cannot show up in the
// listing of another.
class SavesTest : public ::testing::Test {
 protected:
  // Writes the document without gzip, so these tests also rely on plain tag documents being
  // accepted. The given fields go under "Data" in the root compound; with no fields the world is
  // still readable and takes its name from the folder.
  fs::path world(const std::string& folder, Tag::Compound data = {}) {
    const auto bytes = tervane_nbt::to_bytes(Tag(Tag::Compound{{"Data", Tag(std::move(data))}}));
    dir.write(fs::path("game/saves") / folder / "level.dat", std::string(bytes.begin(), bytes.end()));
    return game / "saves" / folder;
  }

  // Keeps the order of the scan, so a comparison with a vector checks the sorting as well as the
  // set of worlds. It is meant for games whose scan succeeds.
  std::vector<std::string> folders() {
    std::vector<std::string> out;
    const auto listed = saves::scan(game);
    for (const auto& info : *listed) out.push_back(info.folder);
    return out;
  }

  tervane_testkit::TempDir dir;
  // Must stay below `dir`, because members are initialised in the order they are declared. This is
  // only a path: the folder does not exist until a test writes into it.
  fs::path game = dir.path() / "game";
};

TEST_F(SavesTest, a_game_without_saves_lists_nothing) {
  // Not even the game folder exists here, so a missing saves folder has to count as an empty list
  // and not as an error.
  auto listed = saves::scan(game);
  ASSERT_TRUE(listed.has_value());
  EXPECT_TRUE(listed->empty());
}

TEST_F(SavesTest, reads_the_summary_of_level_dat) {
  // The integer widths are mixed on purpose: a 16-bit "hardcore" and a 64-bit "allowCommands" must
  // be understood like any other integer tag. The spaces around the name must survive, since only
  // a wholly blank name is replaced.
  const auto folder = world("Survival", {{"LevelName", Tag(std::string(" My World "))},
                                         {"LastPlayed", Tag(std::int64_t{1700000000000})},
                                         {"Version", Tag(Tag::Compound{{"Name", Tag(std::string("1.21.4"))}})},
                                         {"hardcore", Tag(std::int16_t{1})},
                                         {"GameType", Tag(std::int32_t{1})},
                                         {"allowCommands", Tag(std::int64_t{1})}});
  dir.write("game/saves/Survival/icon.png", "png");
  auto listed = saves::scan(game);
  ASSERT_TRUE(listed.has_value());
  ASSERT_EQ(listed->size(), 1u);
  const auto& info = listed->front();
  EXPECT_EQ(info.name, " My World ");
  EXPECT_EQ(info.last_played, 1700000000000);
  EXPECT_EQ(info.version, "1.21.4");
  EXPECT_TRUE(info.hardcore);
  EXPECT_EQ(info.game_type, 1);
  EXPECT_TRUE(info.allow_commands);
  EXPECT_EQ(info.icon, folder / "icon.png");
  EXPECT_FALSE(info.unreadable);
}

TEST_F(SavesTest, odd_values_fall_back_to_defaults) {
  struct Case {
    Tag::Compound data;
    bool hardcore;
    std::optional<std::uint8_t> game_type;
    std::string name;
  };
  // A flag is set only by the integer 1, so 2 and the floating-point 1.0 both give false. Game
  // types run from 0 to 3: 4 and -1 become no value, and -1 must not wrap to 255 in the unsigned
  // byte, while 3 is the last one kept. A missing or blank "LevelName" gives the folder name "w".
  const std::vector<Case> cases = {
      {{{"hardcore", Tag(std::int8_t{1})}, {"GameType", Tag(std::int32_t{4})}}, true, std::nullopt, "w"},
      {{{"hardcore", Tag(std::int32_t{2})}, {"GameType", Tag(std::int32_t{-1})}}, false, std::nullopt, "w"},
      {{{"hardcore", Tag(1.0)}, {"GameType", Tag(std::int8_t{3})}, {"LevelName", Tag(std::string("   "))}},
       false,
       3,
       "w"},
  };
  for (const auto& c : cases) {
    // Starts again from nothing, so that index 0 below is the world of this case.
    fs::remove_all(game);
    world("w", c.data);
    const auto info = saves::scan(game)->at(0);
    EXPECT_EQ(info.hardcore, c.hardcore);
    EXPECT_EQ(info.game_type, c.game_type);
    EXPECT_EQ(info.name, c.name);
  }
}

TEST_F(SavesTest, level_dat_is_read_up_to_eight_mebibytes) {
  // An uncompressed document padded with a byte array to exactly the limit.
  const auto document = [](std::size_t total) {
    // Measures the document with an empty pad first. The array's length field has a fixed size, so
    // every pad element adds exactly one byte: if the empty document took 40 bytes, a total of 100
    // would need 60 elements.
    auto bytes = tervane_nbt::to_bytes(Tag(Tag::Compound{
        {"Data", Tag(Tag::Compound{{"LevelName", Tag(std::string("Big"))}, {"pad", Tag(Tag::ByteArray{})}})}}));
    Tag::ByteArray pad(total - bytes.size());
    return tervane_nbt::to_bytes(Tag(Tag::Compound{
        {"Data", Tag(Tag::Compound{{"LevelName", Tag(std::string("Big"))}, {"pad", Tag(std::move(pad))}})}}));
  };
  for (const auto& [size, unreadable] :
       {std::pair{saves::level_dat_limit, false}, std::pair{saves::level_dat_limit + 1, true}}) {
    const auto bytes = document(size);
    // Without this check a mistake in the padding would move the test away from the boundary
    // unnoticed.
    ASSERT_EQ(bytes.size(), size);
    dir.write("game/saves/w/level.dat", std::string(bytes.begin(), bytes.end()));
    const auto info = saves::scan(game)->at(0);
    // The limit is inclusive: a file of exactly that size is read, one byte more makes the world
    // unreadable. It is still listed then, but under its folder name, because "Big" was never
    // parsed.
    EXPECT_EQ(info.unreadable, unreadable);
    EXPECT_EQ(info.name, unreadable ? "w" : "Big");
  }
}

TEST_F(SavesTest, lists_only_real_world_folders_in_order) {
  world("A", {{"LastPlayed", Tag(std::int64_t{200})}});
  world("b");
  world("C", {{"LastPlayed", Tag(std::int64_t{100})}});
  // Differs from "A" only in case, so the test needs a file system that tells the two apart.
  world("a");
  // Has the newest time of them all, so it would come first if hidden folders were listed.
  world(".hidden", {{"LastPlayed", Tag(std::int64_t{300})}});
  dir.write("game/saves/no-level/region/r.0.0.mca", "");
  dir.write("game/saves/broken/level.dat", "not a tag document");
  fs::create_directory_symlink(game / "saves" / "A", game / "saves" / "Link");
  const auto listed = folders();
  // Played worlds come first, newest first: "A" with 200, then "C" with 100. The others have no
  // time and follow by lower-cased name, which for the unreadable "broken" is its folder name.
  EXPECT_EQ(listed, (std::vector<std::string>{"A", "C", "a", "b", "broken"}));
  EXPECT_TRUE(saves::scan(game)->back().unreadable);
}

TEST_F(SavesTest, names_are_checked_before_they_become_paths) {
  world("W");
  dir.write("game/saves/file", "");
  fs::create_directory_symlink(game / "saves" / "W", game / "saves" / "L");
  // The error has to be about the name itself, not about a missing world. ".." would lead to the
  // game folder, either kind of slash would reach into another folder, and a leading space is
  // refused even though "W" exists.
  for (const char* bad : {"..", "a/b", "a\\b", " W", ""}) {
    EXPECT_EQ(saves::world_dir(game, bad).error().kind(), WorldError::Kind::UnsafeName) << bad;
  }
  // A safe name is not enough: the entry must be a real folder. A plain file counts as no world,
  // and a link gets its own error even when it points to a world in the same saves folder.
  EXPECT_EQ(saves::world_dir(game, "file").error().message(), "no world \"file\"");
  EXPECT_EQ(saves::world_dir(game, "L").error().kind(), WorldError::Kind::Linked);
  EXPECT_EQ(saves::remove(game, "..").error().message(), "unsafe world name \"..\"");
  EXPECT_TRUE(fs::exists(game / "saves" / "W"));
}

TEST_F(SavesTest, a_linked_saves_folder_is_refused_everywhere) {
  tervane_testkit::TempDir elsewhere;
  // The linked folder holds a world named "W", so that an operation which followed the link would
  // find something to work on.
  elsewhere.write("W/level.dat", "x");
  fs::create_directories(game);
  fs::create_directory_symlink(elsewhere.path(), game / "saves");
  const std::string text = "\"saves\" is a link; it could lead outside the instance";
  EXPECT_EQ(saves::scan(game).error().message(), text);
  EXPECT_EQ(saves::remove(game, "W").error().message(), text);
  EXPECT_EQ(saves::duplicate(game, "W", "X").error().message(), text);
  EXPECT_EQ(saves::export_zip(game, "W", dir.path() / "w.zip").error().message(), text);
  // The guard against open worlds reads the same folder, so it must refuse the link too. The list
  // holds one start time, so there is a game for it to consider.
  EXPECT_EQ(in_use::refuse_if_open(game, "W", std::vector<std::int64_t>{1}).error().message(), text);
  EXPECT_TRUE(fs::exists(elsewhere.path() / "W" / "level.dat"));
}

TEST_F(SavesTest, delete_removes_the_world) {
  world("W");
  ASSERT_TRUE(saves::remove(game, "W").has_value());
  EXPECT_FALSE(fs::exists(game / "saves" / "W"));
}

TEST_F(SavesTest, copies_under_a_free_name_without_links) {
  const auto source = world("Survival");
  dir.write("game/saves/Survival/region/r.0.0.mca", "region");
  // The target does not exist, so the link dangles.
  fs::create_symlink(dir.path() / "outside", source / "link");
  world("Survival copy");
  world("Survival copy 2");
  const auto name = saves::copy_name(game, "Survival");
  // "Survival copy" and "Survival copy 2" are taken, so 3 is the first free number.
  EXPECT_EQ(name, "Survival copy 3");
  ASSERT_EQ(saves::duplicate(game, "Survival", name), name);
  const auto copy = game / "saves" / name;
  EXPECT_TRUE(fs::exists(copy / "level.dat"));
  EXPECT_EQ(tervane_archive::testing::read_bytes(copy / "region" / "r.0.0.mca"), "region");
  // Asks about the link itself. A plain exists() would follow the dangling link and report false
  // even if the link had been copied.
  EXPECT_FALSE(fs::exists(fs::symlink_status(copy / "link")));
  EXPECT_FALSE(fs::exists(game / "saves" / ".Survival copy 3.copying"));
}

TEST_F(SavesTest, a_copy_never_replaces_what_exists) {
  world("W");
  // A file in the way blocks the name just as a world would, although no scan lists it.
  dir.write("game/saves/taken", "a file");
  EXPECT_EQ(saves::duplicate(game, "W", "taken").error().message(), "world \"taken\" already exists");
  EXPECT_EQ(tervane_archive::testing::read_bytes(game / "saves" / "taken"), "a file");
}

TEST_F(SavesTest, sweep_removes_only_leftover_temporaries) {
  world("W");
  dir.write("game/saves/.W copy.copying/level.dat", "half");
  dir.write("game/saves/.copying", "the shortest leftover name");
  dir.write("game/saves/.hidden/level.dat", "kept");
  dir.write("game/saves/x.copying/level.dat", "kept");
  // A leftover needs both the leading dot and the ".copying" ending; in the bare name ".copying"
  // one dot serves for both. ".hidden" lacks the ending and "x.copying" the dot, so both stay. The
  // count is of entries directly in the saves folder, whether file or folder.
  EXPECT_EQ(saves::sweep_temporary(game), 2u);
  EXPECT_TRUE(fs::exists(game / "saves" / "x.copying"));
  EXPECT_TRUE(fs::exists(game / "saves" / ".hidden"));
  EXPECT_TRUE(fs::exists(game / "saves" / "W"));
}

// The guard takes the newest lock since the game's start for the world it has open: a copy or
// an import must not write a lock that looks newer.
TEST_F(SavesTest, a_new_world_never_hides_the_world_the_game_has_open) {
  const auto now = std::chrono::system_clock::now();
  // Back-dates the lock, since it is the file's modification time that the guard compares.
  const auto lock_at = [&](const std::string& world, std::chrono::system_clock::duration ago) {
    const auto file = dir.write(fs::path("game/saves") / world / "session.lock", "lock");
    fs::last_write_time(file, std::chrono::file_clock::from_sys(now - ago));
  };
  // The game started an hour ago, in milliseconds since the epoch. The lock of "Open", 30 minutes
  // old, was written after that; the lock of "Old", two hours old, was written before and so says
  // nothing about this game.
  const std::vector<std::int64_t> started = {
      std::chrono::duration_cast<std::chrono::milliseconds>((now - std::chrono::hours(1)).time_since_epoch()).count()};
  world("Open");
  lock_at("Open", std::chrono::minutes(30));
  world("Old");
  lock_at("Old", std::chrono::hours(2));
  const auto archive = dir.path() / "Imported.zip";
  ASSERT_TRUE(write_zip(archive, {{"Imported/level.dat", "L"}, {"Imported/session.lock", "lock"}}));
  // No value means refused: the guard sees "Open" as in use before anything is copied, which gives
  // the later checks their meaning.
  ASSERT_FALSE(in_use::refuse_if_open(game, "Open", started).has_value()) << "before";

  ASSERT_EQ(saves::duplicate(game, "Old", "Old copy"), "Old copy");
  EXPECT_FALSE(in_use::refuse_if_open(game, "Open", started).has_value()) << "after the copy";
  // Had the copy received a fresh lock, that lock would be newer than the one 30 minutes old. The
  // guard would then take "Old copy" for the open world and let "Open" be changed under the
  // running game.
  EXPECT_TRUE(in_use::refuse_if_open(game, "Old copy", started).has_value());
  ASSERT_EQ(saves::import_zip(game, archive), "Imported");
  EXPECT_FALSE(in_use::refuse_if_open(game, "Open", started).has_value()) << "after the import";
  EXPECT_TRUE(in_use::refuse_if_open(game, "Imported", started).has_value());
}

TEST_F(SavesTest, imports_a_world_from_its_archive) {
  // With "level.dat" at the top of the archive there is no folder to take a name from, so the name
  // comes from the file name, without its ending and trimmed of spaces.
  const auto archive = dir.path() / " Castle .zip";
  ASSERT_TRUE(write_zip(archive, {{"level.dat", "L"}, {"region/r.0.0.mca", "R"}, {"__MACOSX/._level.dat", "M"}}));
  EXPECT_EQ(saves::import_zip(game, archive), "Castle");
  // A second import does not touch the first world but takes the next free name.
  EXPECT_EQ(saves::import_zip(game, archive), "Castle 2");
  EXPECT_EQ(tervane_archive::testing::read_bytes(game / "saves" / "Castle 2" / "region" / "r.0.0.mca"), "R");
  EXPECT_FALSE(fs::exists(game / "saves" / "Castle" / "__MACOSX"));
}

TEST_F(SavesTest, import_takes_the_shallowest_world_and_nothing_else) {
  const auto archive = dir.path() / "pack.zip";
  ASSERT_TRUE(write_zip(archive, {{"AB/level.dat", "ab"},
                                  {"A/level.dat", "a"},
                                  {"A/data/x.dat", "x"},
                                  {"A/", ""},
                                  {"other/file", "o"},
                                  {"A/../AB/sneaky", "s"},
                                  {"A\\win\\y.dat", "y"}}));
  // "A" and "AB" lie equally deep and "AB" is stored first, so the order in the archive does not
  // decide. The world is named after its folder, not after "pack.zip". Since "A" is also the start
  // of "AB", entries have to be matched with the slash included.
  ASSERT_EQ(saves::import_zip(game, archive), "A");
  EXPECT_EQ(tervane_archive::testing::read_bytes(game / "saves" / "A" / "level.dat"), "a");
  EXPECT_TRUE(fs::exists(game / "saves" / "A" / "data" / "x.dat"));
  // Backslashes in an entry name are taken as folder separators, so this file belongs to the world
  // as well.
  EXPECT_TRUE(fs::exists(game / "saves" / "A" / "win" / "y.dat"));
  EXPECT_FALSE(fs::exists(game / "saves" / "AB"));
  EXPECT_FALSE(fs::exists(game / "saves" / "A" / "other"));
}

TEST_F(SavesTest, hostile_or_empty_archives_change_nothing) {
  world("Keep");
  struct Case {
    std::vector<ZipEntry> entries;
    std::string text;
  };
  // A world is looked for at the top of the archive or one folder down, so "x/y/level.dat" is too
  // deep. Paths that climb out or start at the root do not count as worlds at all. ".hidden" is
  // found but would give an unsafe name, and the entry written with `true` needs a password.
  const std::vector<Case> cases = {
      {{{"x/y/level.dat", "deep"}}, "the archive does not contain a world"},
      {{{"__MACOSX/level.dat", "m"}}, "the archive does not contain a world"},
      {{{"../level.dat", "out"}, {"/etc/level.dat", "abs"}}, "the archive does not contain a world"},
      {{{".hidden/level.dat", "h"}}, "unsafe world name \".hidden\""},
      {{{"W/level.dat", "s", true}}, "unusable world archive: Password required to decrypt file"},
  };
  for (const auto& c : cases) {
    const auto archive = dir.path() / "bad.zip";
    ASSERT_TRUE(write_zip(archive, c.entries));
    EXPECT_EQ(saves::import_zip(game, archive).error().message(), c.text);
    EXPECT_EQ(folders(), std::vector<std::string>{"Keep"});
  }
  dir.write("not.zip", "plain text");
  EXPECT_EQ(saves::import_zip(game, dir.path() / "not.zip").error().kind(), WorldError::Kind::BadArchive);
}

TEST_F(SavesTest, import_refuses_archives_that_declare_too_much) {
  // The entries really hold one byte each and only their declared sizes are changed below, so the
  // refusal has to come from the declared sizes.
  const auto archive = dir.path() / "big.zip";
  ASSERT_TRUE(
      write_zip(archive, {{"W/level.dat", "l"}, {"W/a", "a"}, {"W/b", "b"}, {"W/c", "c"}, {"W/d", "d"}, {"W/e", "e"}}));
  // Four entries declaring 4 GiB less 2 bytes, "level.dat" 1 and the last 8: 16 GiB and one byte.
  for (const char* name : {"W/a", "W/b", "W/c", "W/d"})
    tervane_archive::testing::declare_size(archive, name, 0xFFFFFFFE);
  // The sum is 4 x 4294967294 + 1 + 8 = 17179869185, one more than 16 GiB. The big entries stop at
  // 0xFFFFFFFE because in a zip header 0xFFFFFFFF means that the size is stored in a zip64 field.
  tervane_archive::testing::declare_size(archive, "W/e", 8);
  EXPECT_EQ(saves::import_zip(game, archive).error().message(), "unusable world archive: it is too large");
  EXPECT_FALSE(fs::exists(game / "saves" / "W"));
  EXPECT_FALSE(fs::exists(game / "saves" / ".W.copying"));
}

TEST_F(SavesTest, exports_the_world_without_its_lock) {
  world("W");
  dir.write("game/saves/W/session.lock", "lock");
  dir.write("game/saves/W/region/r.0.0.mca", "region");
  fs::create_symlink(dir.path() / "outside", game / "saves" / "W" / "link");
  const auto destination = dir.path() / "out" / "W.zip";
  fs::create_directories(destination.parent_path());
  auto size = saves::export_zip(game, "W", destination);
  ASSERT_TRUE(size.has_value()) << size.error().message();
  // The returned number is the size of the finished archive, not the sum of the files put into it.
  EXPECT_EQ(*size, fs::file_size(destination));
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "W.zip.part"));
  auto archive = tervane_archive::zip::Reader::open(destination);
  ASSERT_TRUE(archive.has_value());
  std::vector<std::string> names;
  for (std::uint64_t i = 0; i < archive->count(); ++i) names.push_back(archive->entry(i)->name);
  // Folders come before their contents, and the names start with the world's folder, the layout
  // that an import recognises one folder down. The lock and the link are absent.
  EXPECT_EQ(names, (std::vector<std::string>{"W/", "W/level.dat", "W/region/", "W/region/r.0.0.mca"}));
}

TEST_F(SavesTest, an_export_sweeps_what_killed_exports_left_in_the_players_folder) {
  namespace kill = tervane_testkit::kill_at_rename;
  world("W");
  dir.write("game/saves/W/region/r.0.0.mca", std::string(4096, 'r'));
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  const fs::path destination = out / "W.zip";
  // Both kinds of temporary start with a dot, so this finds them without knowing the process
  // number in their names.
  const auto hidden = [&] {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(out))
      if (entry.path().filename().native().starts_with('.')) found.insert(entry.path().filename());
    return found;
  };
  // One export is killed as the zip writer puts the archive under the export's temporary (two
  // hidden files stay), the next as it puts the archive in the player's place.
  const auto temporary = [](const fs::path& name) {
    // The ending matters: the zip writer's own file has more text after ".part", so only the
    // rename onto the export's temporary matches.
    const std::string text = name.filename();
    return text.starts_with(".W.zip.tervane.") && text.ends_with(".part");
  };
  // The order of the two runs matters. The first leaves 2 files; the second removes those before
  // it is killed and leaves only its own, hence 1. Without the sweep there would be 3.
  const std::size_t left[] = {2, 1};
  for (const bool at_publish : {false, true}) {
    auto status = kill::run_killed_at(
        kill::Call::Rename, [&](const fs::path& name) { return at_publish ? name == destination : temporary(name); }, 1,
        [&] { return saves::export_zip(game, "W", destination).has_value(); });
    if (!status) GTEST_SKIP() << "no seccomp filters here";
    // An export that ended normally would mean the chosen rename was never reached, and the counts
    // would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(*status));
    EXPECT_EQ(hidden().size(), left[at_publish ? 1 : 0])
        << (at_publish ? "killed at publication" : "killed in the zip writer");
  }
  EXPECT_FALSE(fs::exists(destination));
  // Temporaries of writers that live stay: this process's own and its parent's.
  const std::set<std::string> live = {".W.zip.tervane." + std::to_string(::getpid()) + ".900.part",
                                      ".W.zip.tervane." + std::to_string(::getppid()) + ".901.part.Ab12Cd"};
  // The process number in the name is what tells a live writer from a dead one, and both this
  // process and its parent are alive during the test.
  for (const auto& name : live) dir.write(fs::path("out") / name, "an export under way");
  auto exported = saves::export_zip(game, "W", destination);
  ASSERT_TRUE(exported.has_value()) << exported.error().message();
  // The leftover of the second killed export is gone, and the export that succeeded has renamed
  // its own temporary away.
  EXPECT_EQ(hidden(), live);
}

TEST_F(SavesTest, a_failed_export_leaves_the_destination_as_it_was) {
  world("W");
  // A folder in the way: the finished archive cannot be renamed onto it.
  const auto destination = dir.path() / "W.zip";
  dir.write("W.zip/kept", "the player's file");
  auto exported = saves::export_zip(game, "W", destination);
  ASSERT_FALSE(exported.has_value());
  // The failure shows up only at the last step, when the archive is already complete, and is
  // reported as an input/output error.
  EXPECT_EQ(exported.error().kind(), WorldError::Kind::Io);
  EXPECT_EQ(tervane_archive::testing::read_bytes(destination / "kept"), "the player's file");
  EXPECT_FALSE(fs::exists(dir.path() / "W.zip.part"));
}

TEST_F(SavesTest, a_link_at_the_old_export_temporary_is_not_written_through) {
  world("W");
  dir.write("outside/precious", "someone's file");
  dir.write("out/.keep", "");
  // An export that opened this name for writing would follow the link and truncate the file behind
  // it.
  fs::create_symlink(dir.path() / "outside" / "precious", dir.path() / "out" / "W.zip.part");
  auto exported = saves::export_zip(game, "W", dir.path() / "out" / "W.zip");
  ASSERT_TRUE(exported.has_value()) << exported.error().message();
  EXPECT_EQ(tervane_archive::testing::read_bytes(dir.path() / "outside" / "precious"), "someone's file");
  EXPECT_TRUE(tervane_archive::zip::Reader::open(dir.path() / "out" / "W.zip").has_value());
  // The link is neither used nor tidied away: the export picks a name of its own and leaves this
  // one alone.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "out" / "W.zip.part")));
}

// The player picks the folder (often Downloads): a file or a link at the name an export once
// used stands for another export under way or a planted link. Neither is truncated, written
// through or removed, and a failed export leaves nothing new beside its destination.
TEST_F(SavesTest, an_export_touches_nothing_beside_its_destination) {
  world("W");
  const auto out = dir.path() / "out";
  // Runs the four combinations of a file or a link at the old name with an export that succeeds or
  // fails.
  for (const bool link : {false, true}) {
    for (const bool folder_in_the_way : {false, true}) {
      SCOPED_TRACE(std::string(link ? "link" : "file") + (folder_in_the_way ? ", failed" : ", finished"));
      fs::remove_all(out);
      dir.write("outside/precious", "someone's file");
      if (link) {
        fs::create_directories(out);
        fs::create_symlink(dir.path() / "outside" / "precious", out / "W.zip.part");
      } else {
        dir.write("out/W.zip.part", "another export under way");
      }
      if (folder_in_the_way) dir.write("out/W.zip/kept", "the player's file");
      const auto before = tervane_testkit::disk_snapshot(out);
      auto exported = saves::export_zip(game, "W", out / "W.zip");
      EXPECT_EQ(exported.has_value(), !folder_in_the_way);
      auto after = tervane_testkit::disk_snapshot(out);
      if (!folder_in_the_way) {
        EXPECT_TRUE(tervane_archive::zip::Reader::open(out / "W.zip").has_value());
        // The new archive is the one difference allowed. Taking it out, and checking that it was
        // there, lets the rest be compared as a whole; after a failure nothing is taken out and
        // the snapshots must match as they are.
        EXPECT_EQ(after.erase("W.zip"), 1u);
      }
      EXPECT_EQ(after, before);
      EXPECT_EQ(tervane_archive::testing::read_bytes(dir.path() / "outside" / "precious"), "someone's file");
    }
  }
}

// A power cut right after the rename must not leave an empty archive where the player's
// earlier one was: the bytes go to disk first, then the name, then the folder.
TEST_F(SavesTest, an_export_is_on_disk_before_it_replaces_the_destination) {
  world("W");
  const auto destination = dir.path() / "W.zip";
  dir.write("W.zip", "the player's earlier archive");
  // Created right before the export, so that the recorded steps belong to it.
  tervane_io::FlushLog log;
  auto exported = saves::export_zip(game, "W", destination);
  ASSERT_TRUE(exported.has_value()) << exported.error().message();
  std::vector<std::string> steps;
  for (const auto& step : log.steps()) {
    // Indexed by the step's kind, so the order here must follow that of the enumeration.
    static constexpr const char* kinds[] = {"data", "folder", "rename"};
    std::string path = step.path.lexically_relative(dir.path()).string();
    // The temporary's name is the export's own, beside the destination.
    if (path.starts_with(".W.zip.tervane.") && path.ends_with(".part")) path = "<temporary>";
    steps.push_back(std::string(kinds[step.kind]) + " " + path);
  }
  // A vector, because the order is the point. Renaming before the data is flushed could put an
  // empty file in place of the earlier archive, and without the folder flush the rename itself
  // could be lost. "." is the folder that holds the destination.
  EXPECT_EQ(steps, (std::vector<std::string>{"data <temporary>", "rename W.zip", "folder ."}));
}

// A copy or an import takes the world's name by one rename. A power cut after it must not leave
// empty or short files under that name: every file and folder of the new world is flushed
// while it still has its hidden name, and the saves folder after the rename.
TEST_F(SavesTest, a_new_world_is_on_disk_before_it_takes_its_name) {
  world("W");
  dir.write("game/saves/W/region/r.0.0.mca", "R");
  const auto archive = dir.path() / "W.zip";
  ASSERT_TRUE(write_zip(archive, {{"W/level.dat", "L"}, {"W/region/r.0.0.mca", "R"}}));
  struct Case {
    std::string name;
    std::function<std::expected<std::string, WorldError>()> make;
    std::string temporary;
  };
  // "W" is already taken, so the import becomes "W 2", and its temporary is named after that.
  const std::vector<Case> cases = {
      {"duplicate", [&] { return saves::duplicate(game, "W", "W copy"); }, ".W copy.copying"},
      {"import", [&] { return saves::import_zip(game, archive); }, ".W 2.copying"},
  };
  for (const auto& c : cases) {
    tervane_io::FlushLog log;
    auto made = c.make();
    ASSERT_TRUE(made.has_value()) << c.name << ": " << made.error().message();
    std::set<std::string> before;
    std::vector<std::string> after;
    for (const auto& step : log.steps()) {
      const auto relative = step.path.lexically_relative(game / "saves");
      const std::string kind = step.kind == tervane_io::FlushStep::Data ? "data " : "folder ";
      // The first part of the path tells the phase: steps inside the hidden folder happen before
      // the rename, and whatever is recorded elsewhere under the saves folder has to come after
      // it.
      if (*relative.begin() == c.temporary) {
        EXPECT_TRUE(after.empty()) << c.name << ": " << relative << " flushed after the rename";
        // Paths are taken relative to the hidden folder, so "folder ." in this set is the new
        // world's own folder, while in `after` it is the saves folder.
        before.insert(kind + relative.lexically_relative(c.temporary).generic_string());
      } else {
        after.push_back(kind + relative.generic_string());
      }
    }
    // A set, since the order among the world's files does not matter as long as they are flushed
    // before the rename. The steps after it are kept in a vector, so a second flush there would
    // fail the test.
    EXPECT_EQ(before, (std::set<std::string>{"data level.dat", "data region/r.0.0.mca", "folder region", "folder ."}))
        << c.name;
    EXPECT_EQ(after, (std::vector<std::string>{"folder ."})) << c.name;
  }
}

}  // namespace
}  // namespace tervane_core::worlds
