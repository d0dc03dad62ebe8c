/*
 * Checks the log readers, the log level parser and the diagnosis through their public functions.
 * The file tests build a game folder inside a temporary directory, fix modification times where
 * order matters, then compare listings, contents or the exact refusal text the user would read.
 * The log line tests work on strings in memory, where the text has to outlive the lines that view
 * it. The diagnosis tests start from a healthy game that yields no problems, change some facts and
 * compare the whole ordered list, so an extra or misplaced problem fails as well as a missing one.
 */
#include "tervane_core/diagnostics/problems.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_core/java/choice.hpp"
#include "tervane_nbt/testing/deflate.hpp"
#include "tervane_testkit/fifo.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::diagnostics::problems {
namespace {

namespace fs = std::filesystem;
using instances::Loader;
using instances::SessionOutcome;

// Call this after the file has been written, since a later write would move the modification time
// back to now.
void set_time(const fs::path& path, std::int64_t seconds) {
  // The file clock may count from another epoch than Unix time, so the seconds go through the
  // system clock's time point and are converted, not assigned directly.
  fs::last_write_time(path,
                      fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

// A file of `size` zero bytes without writing them.
void sparse(const fs::path& path, std::uint64_t size) {
  // Also creates the game and log folders, so a test can begin with this call on an empty
  // temporary directory.
  fs::create_directories(path.parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The ASSERT macros leave the enclosing function with a plain return, so this helper has to
  // return void.
  ASSERT_GE(fd, 0);
  // Growing an empty file with ftruncate makes the new range read as zeros, which gives a 64 MiB
  // file without writing 64 MiB of data.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

// Packs text so that the readers accept it under a ".gz" name. The result is a byte string that
// may hold zero bytes, so it is built from iterators and not from a C string.
std::string gzip(const std::string& text) {
  const auto packed = tervane_nbt::testing::deflate_as(std::vector<std::uint8_t>(text.begin(), text.end()), true);
  return {packed.begin(), packed.end()};
}

// Reduces a listing to its names in order. The parameter is generic because FileEntry and
// CrashReport are unrelated types that both have a `name`.
std::vector<std::string> names(const auto& entries) {
  std::vector<std::string> out;
  for (const auto& entry : entries) out.push_back(entry.name);
  return out;
}

// Gives each test its own temporary directory. `game` is only a path, and the folder appears once
// a test writes below it, so a test of missing folders has to create it explicitly.
class GameFiles : public ::testing::Test {
 protected:
  tervane_testkit::TempDir dir;
  // Initialised from `dir`, so it has to stay declared after it: members are initialised in
  // declaration order.
  fs::path game = dir.path() / "game";
};

TEST_F(GameFiles, OlderLogsAreTheLogFilesNewestFirstWithoutLatest) {
  dir.write("game/logs/latest.log", "now");
  dir.write("game/logs/2024-01-01-1.log.gz", "x");
  dir.write("game/logs/notes.md", "x");
  dir.write("game/logs/debug.txt", "x");
  dir.write("game/logs/b.log", "x");
  dir.write("game/logs/a.log", "x");
  // A folder with a log's extension, to show that the name alone is not enough to be listed.
  fs::create_directories(game / "logs/old.log");
  set_time(game / "logs/2024-01-01-1.log.gz", 100);
  set_time(game / "logs/debug.txt", 300);
  set_time(game / "logs/a.log", 200);
  set_time(game / "logs/b.log", 200);
  auto logs = list_game_logs(game);
  ASSERT_TRUE(logs);
  EXPECT_EQ(names(*logs), (std::vector<std::string>{"debug.txt", "a.log", "b.log", "2024-01-01-1.log.gz"}));
  EXPECT_EQ((*logs)[0].size, 1u);
  EXPECT_EQ((*logs)[0].modified, 300u);
}

// The tie rule here is the reverse of the one for logs: at the equal time 500, crash-b.txt comes
// before crash-a.txt. hs_err.log drops out because of its extension.
TEST_F(GameFiles, CrashReportsOfEqualTimeComeLaterNameFirst) {
  dir.write("game/crash-reports/crash-a.txt", "x");
  dir.write("game/crash-reports/crash-b.txt", "x");
  dir.write("game/crash-reports/crash-c.txt", "x");
  dir.write("game/crash-reports/hs_err.log", "x");
  set_time(game / "crash-reports/crash-a.txt", 500);
  set_time(game / "crash-reports/crash-b.txt", 500);
  set_time(game / "crash-reports/crash-c.txt", 10);
  auto reports = list_crash_reports(game);
  ASSERT_TRUE(reports);
  EXPECT_EQ(names(*reports), (std::vector<std::string>{"crash-b.txt", "crash-a.txt", "crash-c.txt"}));
}

// An absent folder is an ordinary state for a game that has not run yet, so it gives success with
// an empty result and not an error.
TEST_F(GameFiles, MissingFoldersListNothing) {
  fs::create_directories(game);
  EXPECT_TRUE(list_game_logs(game)->empty());
  EXPECT_TRUE(list_crash_reports(game)->empty());
  // The star unwraps the expected, so what is tested is the optional inside: the read succeeded
  // and found no file.
  EXPECT_FALSE(*read_latest_log(game, 100));
}

TEST_F(GameFiles, ListDirRefusesUnsafePathsAndSortsFoldersFirst) {
  dir.write("game/logs/b.txt", "x");
  dir.write("game/logs/A.txt", "x");
  fs::create_directories(game / "logs/zz");
  fs::create_symlink("/etc", game / "logs/link");
  // One sample for each way a piece can fail to be a plain name: a parent step at the start or the
  // end, a colon, a backslash, and the current folder.
  for (const std::string bad : {"../x", "a:b", "a\\b", "logs/..", "."}) {
    auto listed = list_dir(game, bad);
    ASSERT_FALSE(listed) << bad;
    EXPECT_EQ(listed.error().message(), "unsafe path") << bad;
  }
  // Empty pieces are skipped, so "/logs//" means "logs" and the leading slash does not make the
  // path absolute. By the same rule the empty string below lists the game folder itself.
  auto listed = list_dir(game, "/logs//");
  ASSERT_TRUE(listed);
  // zz comes first although its name sorts last, because folders precede everything else. The link
  // points to a folder, yet it sorts among the files and reports size 0.
  EXPECT_EQ(names(*listed), (std::vector<std::string>{"zz", "A.txt", "b.txt", "link"}));
  EXPECT_TRUE((*listed)[0].is_dir);
  EXPECT_FALSE((*listed)[3].is_dir);
  EXPECT_EQ((*listed)[3].size, 0u);
  EXPECT_EQ(names(*list_dir(game, "")), (std::vector<std::string>{"logs"}));
}

TEST_F(GameFiles, GameLogsAreReadByKindAndName) {
  dir.write("game/logs/latest.log.gz", gzip("[main/INFO]: unpacked\n"));
  dir.write("game/logs/crash.zip", "x");
  dir.write("game/logs/bad.log", "caf\xff!");
  EXPECT_EQ(*read_game_log(game, "latest.log.gz"), "[main/INFO]: unpacked\n");
  std::string repeated;
  // Each line is 20 bytes, so the unpacked text is 2,000,000 bytes, far larger than its packed
  // form. This catches a reader that stops after its first output buffer.
  for (int i = 0; i < 100'000; ++i) repeated += "[main/INFO]: line " + std::to_string(i % 7) + "\n";
  dir.write("game/logs/big.log.gz", gzip(repeated));
  EXPECT_EQ(read_game_log(game, "big.log.gz").value_or(""), repeated);
  // Only the first 200 packed bytes are kept. A gzip stream that ends early has to be an error,
  // not a log that silently lacks its end.
  dir.write("game/logs/cut.log.gz", gzip(repeated).substr(0, 200));
  EXPECT_FALSE(read_game_log(game, "cut.log.gz"));
  EXPECT_EQ(read_game_log(game, "crash.zip").error().message(), "unsupported log format");
  EXPECT_EQ(read_game_log(game, " latest.log").error().message(), "unsafe file name");
  EXPECT_EQ(read_game_log(game, "../x.log").error().message(), "unsafe file name");
  // The byte 0xFF cannot occur in UTF-8, so it is replaced by U+FFFD, whose three bytes are EF BF
  // BD, and the text around it is kept.
  EXPECT_EQ(read_game_log(game, "bad.log").value_or(""), "caf\xEF\xBF\xBD!");
  fs::create_symlink("/etc/hostname", game / "logs/linked.log");
  EXPECT_EQ(read_game_log(game, "linked.log").error().message(), "log symlinks are not supported");
  // A missing file keeps the system's error code, so a caller can tell it from a refused name
  // without comparing messages.
  EXPECT_EQ(read_game_log(game, "missing.log").error().code(), std::errc::no_such_file_or_directory);
}

// The limit is inclusive: exactly 67,108,864 bytes are read and one byte more is refused.
TEST_F(GameFiles, WholeReadsStopAtSixtyFourMebibytes) {
  sparse(game / "logs/exact.log", log_read_limit);
  sparse(game / "logs/over.log", log_read_limit + 1);
  // A long run of one letter packs into a small file, so checking the size on disk would let it
  // pass. The limit has to be applied to the unpacked bytes.
  dir.write("game/logs/over.log.gz", gzip(std::string(log_read_limit + 1, 'a')));
  EXPECT_EQ(read_game_log(game, "exact.log")->size(), log_read_limit);
  const std::string limit = "log exceeds the 64 MiB reading limit; open the original file";
  EXPECT_EQ(read_game_log(game, "over.log").error().message(), limit);
  EXPECT_EQ(read_game_log(game, "over.log.gz").error().message(), limit);
}

TEST_F(GameFiles, TheLatestLogTailStartsAtAWholeLine) {
  std::string text;
  for (int i = 0; text.size() < 100'000; ++i) text += "line " + std::to_string(i) + " of the log\n";
  // Trims the text to exactly 100,000 bytes, so the offsets below are known. The last line may end
  // without a line break.
  text.resize(100'000);
  dir.write("game/logs/latest.log", text);
  auto tail = read_latest_log(game, 65'536);
  ASSERT_TRUE(tail && *tail);
  // The last 65,536 of 100,000 bytes begin at offset 34,464, usually in the middle of a line. The
  // expected tail starts right after the first line break found from there, so it can be shorter
  // than the maximum.
  const auto first_feed = text.find('\n', 100'000 - 65'536);
  EXPECT_EQ(**tail, text.substr(first_feed + 1));
  // With a maximum equal to the file size nothing is cut, so the first line must not be dropped as
  // if it were a partial one.
  EXPECT_EQ(**read_latest_log(game, 100'000), text);
}

// A crash report keeps its beginning, unlike the latest log, which keeps its end: four of the ten
// digits give "0123".
TEST_F(GameFiles, CrashReportHeadIsCut) {
  dir.write("game/crash-reports/crash.txt", "0123456789");
  EXPECT_EQ(*read_crash_report(game, "crash.txt", 4), "0123");
  EXPECT_EQ(read_crash_report(game, "..", 4).error().message(), "unsafe file name");
}

// The page names the folder to list and the crash report to export: a link in the game, to
// anywhere, is not followed, as the listings never show a link as a folder or crash report.
TEST_F(GameFiles, NamesFromThePageDoNotGoThroughLinks) {
  dir.write("elsewhere/secret.txt", "private");
  dir.write("game/config/options.txt", "x");
  dir.write("game/crash-reports/crash.txt", "boom");
  fs::create_symlink("../../elsewhere/secret.txt", game / "crash-reports/linked.txt");
  fs::create_symlink("../elsewhere", game / "shared");
  fs::create_symlink(dir.path() / "elsewhere", game / "config/away");
  // This link stays inside the game folder and is refused all the same: the rule is about links,
  // not about where they lead.
  fs::create_symlink("config", game / "settings");

  auto linked = read_crash_report(game, "linked.txt", 100);
  // The streamed value is evaluated only when the assertion fails, which is when `linked` does
  // hold a text.
  ASSERT_FALSE(linked) << *linked;
  EXPECT_EQ(linked.error().message(), "log symlinks are not supported");
  EXPECT_EQ(*read_crash_report(game, "crash.txt", 100), "boom");
  // Covers a link as the only piece, with slashes around it, and as the last piece below a real
  // folder. A trailing slash would normally make the system resolve the link, so "settings/" has
  // to be refused like "settings".
  for (const std::string linked : {"shared", "/shared/", "config/away", "settings", "settings/"}) {
    auto listed = list_dir(game, linked);
    ASSERT_FALSE(listed) << linked;
    EXPECT_EQ(listed.error().message(), "folder symlinks are not followed") << linked;
  }
  EXPECT_EQ(names(*list_dir(game, "config")), (std::vector<std::string>{"away", "options.txt"}));
  auto missing = list_dir(game, "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code(), std::errc::no_such_file_or_directory);
}

// What a call gave, to compare in one table: the refusal's text, or what it read or listed.
std::string outcome(const IoResult<std::string>& read) { return read ? "read " + *read : read.error().message(); }
// Keeps three results apart: a refusal gives its message, an absent file gives "none", and a text
// gives "read " plus the text, so an empty file still differs from an absent one.
std::string outcome(const IoResult<std::optional<std::string>>& read) {
  if (!read) return read.error().message();
  const auto& text = *read;
  return text ? "read " + *text : "none";
}
// Serves both listing types. An empty listing gives just "listed", which cannot be mistaken for an
// error message.
template <class Entry>
std::string outcome(const IoResult<std::vector<Entry>>& listed) {
  if (!listed) return listed.error().message();
  std::string out = "listed";
  for (const auto& entry : *listed) out += " " + entry.name;
  return out;
}

// The game and its mods write logs/ and crash-reports/: a link there, the folder itself or a
// fixed name as much as a name from the page, would show or export a file from anywhere.
TEST_F(GameFiles, LinksAtEveryReadEntryPointAreRefused) {
  dir.write("outside/logs/latest.log", "private latest");
  dir.write("outside/logs/old.log", "private old");
  dir.write("outside/logs/old.log.gz", gzip("private gzip"));
  dir.write("outside/crashes/crash.txt", "private crash");
  // In this tree logs and crash-reports are themselves links, while the files behind them are
  // real. It shows whether the folder is checked before anything in it is opened.
  const fs::path folders = dir.path() / "linked-folders";
  fs::create_directories(folders);
  fs::create_symlink(dir.path() / "outside/logs", folders / "logs");
  fs::create_symlink("../outside/crashes", folders / "crash-reports");
  // The opposite tree: real folders that hold linked files. The relative target below starts from
  // the folder holding the link, hence the two steps up.
  const fs::path files = dir.path() / "linked-files";
  fs::create_directories(files / "logs");
  fs::create_directories(files / "crash-reports");
  for (const std::string name : {"latest.log", "old.log", "old.log.gz"}) {
    fs::create_symlink(dir.path() / "outside/logs" / name, files / "logs" / name);
  }
  fs::create_symlink("../../outside/crashes/crash.txt", files / "crash-reports/crash.txt");

  const std::string folder_link = "folder symlinks are not followed";
  const std::string file_link = "log symlinks are not supported";
  // One entry point with the text expected from each of the two trees. The calls are wrapped as
  // functions from a game path to a string, so that reads and listings with different result types
  // fit one table.
  struct Case {
    std::string what;
    std::function<std::string(const fs::path&)> call;
    std::string through_folder;
    std::string through_file;
  };
  const std::vector<Case> cases = {
      {"latest log tail", [](const auto& g) { return outcome(read_latest_log(g, 100)); }, folder_link, file_link},
      {"latest log whole", [](const auto& g) { return outcome(read_game_log(g, "latest.log")); }, folder_link,
       file_link},
      {"older log", [](const auto& g) { return outcome(read_game_log(g, "old.log")); }, folder_link, file_link},
      {"gzip log", [](const auto& g) { return outcome(read_game_log(g, "old.log.gz")); }, folder_link, file_link},
      {"crash head", [](const auto& g) { return outcome(read_crash_report(g, "crash.txt", 100)); }, folder_link,
       file_link},
      {"crash whole", [](const auto& g) { return outcome(read_complete_crash(g, "crash.txt")); }, folder_link,
       file_link},
      // A linked entry is listed as neither file nor folder, and no crash report.
      {"log listing", [](const auto& g) { return outcome(list_game_logs(g)); }, folder_link,
       "listed old.log old.log.gz"},
      {"crash listing", [](const auto& g) { return outcome(list_crash_reports(g)); }, folder_link, "listed"},
      {"logs folder", [](const auto& g) { return outcome(list_dir(g, "logs")); }, folder_link,
       "listed latest.log old.log old.log.gz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(folders), c.through_folder) << c.what;
    EXPECT_EQ(c.call(files), c.through_file) << c.what;
  }
  // The game's own path is ours and may well go through a link.
  dir.write("game/logs/latest.log", "inside");
  fs::create_symlink(game, dir.path() / "game-link");
  EXPECT_EQ(outcome(read_latest_log(dir.path() / "game-link", 100)), "read inside");
}

// A mod may leave a FIFO or other special file under a log's or a crash report's name.
TEST_F(GameFiles, SpecialFilesAreRefusedWithoutBlocking) {
  fs::create_directories(game / "logs");
  fs::create_directories(game / "crash-reports");
  for (const char* name : {"logs/latest.log", "logs/pipe.log", "logs/pipe.log.gz", "crash-reports/pipe.txt"}) {
    ASSERT_EQ(::mkfifo((game / name).c_str(), 0644), 0) << name;
  }
  struct Case {
    std::string fifo;
    std::function<std::string(const fs::path&)> call;
  };
  const std::vector<Case> cases = {
      {"logs/latest.log", [](const auto& g) { return outcome(read_latest_log(g, 100)); }},
      {"logs/latest.log", [](const auto& g) { return outcome(read_game_log(g, "latest.log")); }},
      {"logs/pipe.log", [](const auto& g) { return outcome(read_game_log(g, "pipe.log")); }},
      {"logs/pipe.log.gz", [](const auto& g) { return outcome(read_game_log(g, "pipe.log.gz")); }},
      {"crash-reports/pipe.txt", [](const auto& g) { return outcome(read_crash_report(g, "pipe.txt", 100)); }},
      {"crash-reports/pipe.txt", [](const auto& g) { return outcome(read_complete_crash(g, "pipe.txt")); }},
  };
  for (const auto& c : cases) {
    std::string read;
    // The call runs inside the helper and leaves its result in `read`, so the time limit and the
    // message are checked separately.
    EXPECT_TRUE(tervane_testkit::returns_without_a_writer(game / c.fifo, [&] { read = c.call(game); })) << c.fifo;
    EXPECT_EQ(read, "not a regular file") << c.fifo;
  }
  EXPECT_EQ(outcome(list_crash_reports(game)), "listed");
}

// Level names are matched in upper case only, FATAL counts as Error and TRACE as Debug. The groups
// have to follow one another: in "[12:00:01] main/ERROR" the search ends at the bare word, and a
// fourth group comes too late even if it names a level.
TEST(LogLevels, TheFirstThreeBracketGroupsDecide) {
  struct Case {
    std::string line;
    std::optional<LogLevel> level;
  };
  const std::vector<Case> cases = {
      {"[12:00:01] [Render thread/WARN]: slow", LogLevel::Warn},
      {"[12:00:01] [main/INFO] [mixin/]: applied", LogLevel::Info},
      {"   [12:00:01] [Server/FATAL]: boom", LogLevel::Error},
      {"[TRACE] detail", LogLevel::Debug},
      {"[12:00:01] [main/info]: lower case", std::nullopt},
      {"[a] [b] [c] [main/ERROR]: fourth group", std::nullopt},
      {"[12:00:01] main/ERROR: no second bracket", std::nullopt},
      {"[unclosed main/ERROR", std::nullopt},
      {"\tat net.minecraft.Main.main(Main.java:1)", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(log_level(c.line), c.level) << c.line;
}

TEST(LogLevels, LinesTakeTheLevelAboveAndFilterByLevelAndText) {
  // The first line has no level and none above it, so it falls back to Info. The stack trace line
  // takes Warn from the line before it.
  const std::string text =
      "starting\r\n[t] [main/WARN]: Mixin apply failed\n\tat x.y\n[t] [main/INFO]: ok\n[t] [main/ERROR]: MIXIN again\n";
  const auto lines = log_lines(text);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], (LogLine{"starting", LogLevel::Info}));
  EXPECT_EQ(lines[2], (LogLine{"\tat x.y", LogLevel::Warn}));
  // A final line break ends the last line and does not start an empty one, and a carriage return
  // before the break is removed.
  EXPECT_EQ(log_lines("a\r\nb\n").size(), 2u);
  EXPECT_EQ(log_lines("a\r\nb\n")[0].text, "a");
  EXPECT_TRUE(log_lines("").empty());

  // The query is trimmed and matched without regard to case, so "  Mixin " finds both "Mixin" and
  // "MIXIN".
  const auto mixin = filter_log(lines, std::nullopt, "  Mixin ");
  ASSERT_EQ(mixin.size(), 2u);
  EXPECT_EQ(mixin[1].level, LogLevel::Error);
  // A query of spaces trims to nothing and filters by level alone. The three hits are the warning,
  // the trace line that inherited its level, and the error.
  EXPECT_EQ(filter_log(lines, LogLevel::Warn, "  ").size(), 3u);
  EXPECT_EQ(filter_log(lines, LogLevel::Error, "").size(), 1u);
  // Case folding goes beyond ASCII. The Kelvin sign U+212A lower-cases to a plain k, so "20 k"
  // finds it. The dotted capital İ becomes i followed by the combining dot U+0307, so "istanbul"
  // misses while "stanbul" and the spelling with the dot match.
  const std::string other = "[t] [main/INFO]: ÉCHEC du chargement\n[t] [main/INFO]: 20 \u212A below\nİSTANBUL\n";
  const auto other_lines = log_lines(other);
  struct Case {
    std::string query;
    std::size_t found;
  };
  for (const auto& [query, found] : std::vector<Case>{{"échec", 1},
                                                      {"CHARGEMENT", 1},
                                                      {"20 k", 1},
                                                      {"istanbul", 0},
                                                      {"stanbul", 1},
                                                      {"i\u0307stanbul", 1},
                                                      {"ü", 0}}) {
    EXPECT_EQ(filter_log(other_lines, std::nullopt, query).size(), found) << query;
  }
}

// --- Diagnosis ---

java::JavaRuntime runtime(std::uint32_t major) {
  // Builds a runtime from its major version alone: 17 gives version "17.0.1" and the program
  // /jvm/17.0.1/bin/java. Nothing has to exist at that path.
  java::JavaRuntime java;
  java.version = std::to_string(major) + ".0.1";
  java.major = major;
  java.architecture = "x86_64";
  java.home = "/jvm/" + java.version;
  java.java = java.home / "bin/java";
  return java;
}

// A healthy vanilla 1.20.1 game that needs Java 17 and has it. Tests change the record, needs,
// runtimes and mods here, and set the remaining facts directly in `facts`.
struct Diagnosis {
  instances::InstanceRecord record{.id = "pack", .game_version = "1.20.1", .installed = true};
  java::JavaNeeds needs = java::JavaNeeds::create("1.20.1", Loader::Vanilla, 17);
  std::vector<java::JavaRuntime> runtimes{runtime(17)};
  std::vector<ModEntry> mods;
  DiagnosisFacts facts;

  // Points the facts at the current members on every call. DiagnosisFacts holds only pointers and
  // spans to them, and assigning a vector may move its elements, so views from an earlier run
  // could dangle. Values set directly in `facts`, such as `damaged`, carry over to the next run.
  std::vector<Problem> run() {
    facts.record = &record;
    facts.needs = &needs;
    facts.loaders = supported_loaders();
    facts.runtimes = runtimes;
    facts.mods = mods;
    // The host is arm64 while the sample runtimes are x86_64, and this pairing alone reports no
    // problem.
    facts.host = tervane_minecraft::HostProfile{
        "", tervane_minecraft::PlatformFamily::osx(), tervane_minecraft::MachineArchitecture::arm64(), {}};
    return diagnose(facts);
  }
};

ModEntry mod(const std::string& name, const std::string& id, const std::string& loader, bool enabled = true) {
  // A disabled mod gets the suffix on its file name while its plain name stays: off.jar is stored
  // as off.jar.disabled.
  const std::string file = enabled ? name : name + ".disabled";
  return {{file, name, 1, 0, enabled, false}, ModMetadata{id, std::nullopt, "1.0", loader}};
}

TEST(Diagnose, EverythingInOrderGivesNothing) { EXPECT_TRUE(Diagnosis{}.run().empty()); }

// Within one severity the order is that of the checks, so the missing folder precedes the account.
// NotInstalled is merely Info and therefore comes last.
TEST(Diagnose, ProblemsComeBySeverityInCheckOrder) {
  Diagnosis d;
  d.facts.folder_exists = false;
  d.facts.account_usable = false;
  d.facts.last_outcome = SessionOutcome::Crashed;
  d.facts.damaged = 3;
  d.record.installed = false;
  d.facts.max_memory_mb = 1023;
  EXPECT_EQ(d.run(), (std::vector<Problem>{{kind::GameFolderMissing{}, Severity::Error},
                                           {kind::NoAccount{}, Severity::Error},
                                           {kind::Damaged{3}, Severity::Warning},
                                           {kind::LowMemory{1023}, Severity::Warning},
                                           {kind::LastSession{SessionOutcome::Crashed}, Severity::Warning},
                                           {kind::NotInstalled{}, Severity::Info}}));
  // 1024 is the first value that is not low memory, a session that was stopped is no problem, and
  // zero damaged files count as none. The missing folder, the account and the installation remain,
  // which makes three.
  d.facts.max_memory_mb = 1024;
  d.facts.last_outcome = SessionOutcome::Stopped;
  d.facts.damaged = 0;
  EXPECT_EQ(d.run().size(), 3u);
}

// Without a matching runtime the setting decides: automatic installation turns the gap into a
// notice, and without it the same gap is an error that names the major version 17.
TEST(Diagnose, MissingJavaIsDownloadedOrReported) {
  Diagnosis d;
  d.runtimes.clear();
  EXPECT_EQ(d.run(), (std::vector<Problem>{{kind::JavaWillDownload{17}, Severity::Info}}));
  d.facts.auto_install_java = false;
  d.facts.account_usable = false;
  EXPECT_EQ(d.run(), (std::vector<Problem>{{kind::NoAccount{}, Severity::Error}, {kind::NoJava{17}, Severity::Error}}));
}

TEST(Diagnose, TheGamesOwnOldJavaBreaksTheRequiredMajor) {
  Diagnosis d;
  d.needs = java::JavaNeeds::create("1.20.5", Loader::Vanilla, 21);
  d.runtimes = {runtime(8), runtime(21)};
  // The game's own path wins over the better match: Java 21 is in the list, yet the chosen Java 8
  // is measured against the needed 21. The path is copied from the list so that it names a known
  // runtime.
  d.record.settings.java_path = d.runtimes[0].java;
  EXPECT_EQ(d.run(), (std::vector<Problem>{{kind::JavaMismatch{8, 21}, Severity::Warning}}));
}

TEST(Diagnose, ModsForAnotherLoaderAndRepeatedIds) {
  Diagnosis d;
  d.record.loader = Loader::Forge;
  d.record.loader_version = "47.2.0";
  d.needs.forge_loader = true;
  // Only enabled mods count. a.jar and b.jar repeat "alpha", which is reported once, and the
  // disabled c.jar adds nothing. neo.jar declares neoforge in a forge game, while off.jar declares
  // fabric but is disabled.
  d.mods = {mod("a.jar", "alpha", "forge"), mod("b.jar", "alpha", "forge"), mod("c.jar", "alpha", "forge", false),
            mod("neo.jar", "neo", "neoforge"), mod("off.jar", "off", "fabric", false)};
  EXPECT_EQ(d.run(), (std::vector<Problem>{{kind::WrongLoader{{"neo.jar"}}, Severity::Warning},
                                           {kind::DuplicateMods{{"alpha"}}, Severity::Warning}}));
  // Disabling one of the two leaves a single enabled "alpha", which is enough to clear the
  // duplicate.
  d.mods[1] = mod("b.jar", "alpha", "forge", false);
  d.mods[3] = mod("neo.jar", "neo", "forge");
  EXPECT_TRUE(d.run().empty());
  // A vanilla game has no loader for a mod to disagree with, so an enabled fabric mod is not
  // reported as made for the wrong one.
  d.record.loader = Loader::Vanilla;
  d.mods = {mod("f.jar", "f", "fabric")};
  EXPECT_TRUE(d.run().empty());
}

}  // namespace
}  // namespace tervane_core::diagnostics::problems
