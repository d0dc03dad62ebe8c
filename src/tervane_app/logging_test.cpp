/*
 * Drives the log's filter and line format directly, and its file handling through `FileLog::write`
 * on sinks that point into a temporary folder. The sinks also get a descriptor opened on a plain
 * file, so standard error's copy can be read back and counted beside the log itself. Rotation is
 * provoked by stretching the log past its limit before a write, or by writing enough real lines.
 * No test calls `install`, so the process's own log stays as it was.
 */
#include "tervane_app/logging.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_testkit/temp_dir.hpp"

namespace tervane_app::logging {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing log shows up as zero lines
// in the checks.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The line ends are dropped and a final one adds no empty entry: "a\nb\n" gives two lines. Text
// after the last line end still counts as a line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Standard error's copy, caught in a file.
struct CaughtOutput {
  // `dir` has to stay above `fd`, whose initializer uses its path. The destructor's body closes
  // the descriptor before `dir` is destroyed.
  tervane_testkit::TempDir dir;
  int fd = ::open((dir.path() / "stderr").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ~CaughtOutput() { ::close(fd); }
  std::string text() const { return read_file(dir.path() / "stderr"); }
};

std::string fmt_line(char name, int i) {
  return std::string(1, name) + " " + std::to_string(i) + " " + std::string(32, '.');
}

// The level field is five characters wide, so "WARN " and "INFO " carry their padding. The target
// part admits no colon, so a name such as "a::b" does not match.
const std::regex line_shape(
    R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d\d:\d\d (ERROR|WARN |INFO |DEBUG|TRACE) [^:]+: .*)");

TEST(FileLog, AcceptsOwnTargetsFromInfoAndOthersFromWarn) {
  struct Case {
    Level level;
    std::string_view target;
    bool accepted;
  };
  // The own-target rule is a plain prefix test: "tervane" alone passes at Info, while "tervan",
  // one letter short, is held to Warn. An empty target counts as foreign and still passes at
  // Error.
  const Case cases[] = {
      {Level::Info, "tervanex::live::update", true},
      {Level::Info, "tervane_core::settings", true},
      {Level::Info, "tervane", true},
      {Level::Info, "tervan", false},
      {Level::Warn, "tervan", true},
      {Level::Info, "kelvara", false},
      {Level::Warn, "meshwright", true},
      {Level::Error, "", true},
      {Level::Debug, "tervanex", false},
      {Level::Trace, "tervanex", false},
      {Level::Debug, "kelvara", false},
  };
  for (const auto& c : cases) EXPECT_EQ(accepted(c.level, c.target), c.accepted) << c.target;
}

TEST(FileLog, LinesCarryTimeLevelTargetAndMessage) {
  // This instant is 08:05:07.042 UTC on 2026-03-01. The test machine's zone decides the printed
  // hour and offset, so only the shape and the milliseconds, which no zone shifts, are checked.
  const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'772'352'307'042));
  std::string info = format_line(when, Level::Info, "tervanex", "Tervanex 0.2.4 starting");
  // The closing line break is cut off first, because `.` in the pattern does not match it and the
  // whole text has to match.
  EXPECT_TRUE(std::regex_match(info.substr(0, info.size() - 1), line_shape)) << info;
  EXPECT_NE(info.find(".042 "), std::string::npos);
  EXPECT_TRUE(info.ends_with(" INFO  tervanex: Tervanex 0.2.4 starting\n")) << info;
  EXPECT_TRUE(format_line(when, Level::Warn, "x", "m").ends_with(" WARN  x: m\n"));
  EXPECT_TRUE(format_line(when, Level::Error, "x", "m").ends_with(" ERROR x: m\n"));
}

TEST(FileLog, AMessageWithLineBreaksStaysOneLine) {
  const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'772'352'307'042));
  // The message imitates a second log record after its line break. Left unescaped, it would read
  // as a genuine entry of its own.
  const std::string line = format_line(when, Level::Error, "tervane_ui::toast",
                                       "could not read mods/a\n2026-03-01 09:05:07.042 +01:00 INFO  tervanex: ok\r");
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_TRUE(line.ends_with(
      " ERROR tervane_ui::toast: could not read mods/a\\n2026-03-01 09:05:07.042 +01:00 INFO  tervanex: ok\\r\n"))
      << line;
}

TEST(FileLog, CreatesItsFolderAndRotatesAfterTheLimit) {
  tervane_testkit::TempDir dir;
  CaughtOutput err;
  const fs::path log = dir.path() / "logs" / "launcher.log";
  const fs::path earlier = dir.path() / "logs" / "launcher.1.log";
  {
    FileLog sink(log, earlier, err.fd);
    // A record below its target's level must be dropped before the disk is touched: the folder
    // appears only with the first accepted record.
    sink.write(Level::Debug, "tervanex", "dropped");
    EXPECT_FALSE(fs::exists(log.parent_path()));
    sink.write(Level::Info, "tervanex", "first");
    EXPECT_EQ(lines_of(read_file(log)).size(), 1u);
  }
  // A start file over the limit takes one more line, then the next record rotates it.
  dir.write("logs/launcher.1.log", "older\n");
  // Growing the file pads it with zero bytes to 4 bytes over the limit of 1,048,576. That is why
  // the content check below looks only at the end of the text.
  fs::resize_file(log, 1'048'580);
  FileLog sink(log, earlier, err.fd);
  sink.write(Level::Info, "tervanex", "one more");
  EXPECT_GT(fs::file_size(log), 1'048'580u);
  EXPECT_TRUE(read_file(log).ends_with("tervanex: one more\n"));
  const auto full = fs::file_size(log);
  sink.write(Level::Warn, "tervanex", "after rotation");
  // Equal sizes show that the whole full file was moved and replaced the "older" generation,
  // instead of being added to it.
  EXPECT_EQ(fs::file_size(earlier), full);
  auto fresh = lines_of(read_file(log));
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_TRUE(fresh[0].ends_with("WARN  tervanex: after rotation"));
  // Standard error had every accepted line.
  EXPECT_EQ(lines_of(err.text()).size(), 3u);
}

TEST(FileLog, ASecondStartThatRotatedTheFileLeavesTheFirstOnesLinesInPlace) {
  tervane_testkit::TempDir dir;
  CaughtOutput err;
  const fs::path log = dir.path() / "logs" / "launcher.log";
  const fs::path earlier = dir.path() / "logs" / "launcher.1.log";
  dir.write("logs/launcher.log", "");
  fs::resize_file(log, 1'048'580);
  // The running launcher's file is over the limit; it rotates only at its next record.
  FileLog running(log, earlier, err.fd);
  // This write makes the running sink open the file, so it holds a descriptor on it when the
  // second sink later moves that file away.
  running.write(Level::Info, "tervanex", "first one");
  // A second start on the folder logs its two lines and is refused; its second line rotates.
  {
    FileLog second(log, earlier, err.fd);
    second.write(Level::Info, "tervanex", "second starting");
    second.write(Level::Error, "tervanex", "second refused");
  }
  // The running sink's file now carries the earlier name. This record has to go to the new
  // `launcher.log`; a further rotation here would overwrite the generation holding "first one".
  running.write(Level::Info, "tervanex", "first again");
  const std::string older = read_file(earlier);
  EXPECT_GT(older.size(), 1'048'580u);
  EXPECT_NE(older.find("tervanex: first one\n"), std::string::npos);
  // "second starting" being last proves that nothing was appended to the moved file after the
  // rotation.
  EXPECT_TRUE(older.ends_with("tervanex: second starting\n"));
  const auto fresh = lines_of(read_file(log));
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_TRUE(fresh[0].ends_with("tervanex: second refused"));
  EXPECT_TRUE(fresh[1].ends_with("tervanex: first again"));
}

TEST(FileLog, AReadOnlyFolderLeavesTheLinesOnStandardError) {
  tervane_testkit::TempDir dir;
  CaughtOutput err;
  // A path below a regular file can never be created, not even by the superuser.
  dir.write("blocker", "");
  const fs::path root = dir.path() / "blocker" / "data";
  FileLog sink(root / "logs/launcher.log", root / "logs/launcher.1.log", err.fd);
  sink.write(Level::Info, "tervanex", "one");
  sink.write(Level::Error, "tervanex", "two");
  EXPECT_FALSE(fs::exists(root));
  auto lines = lines_of(err.text());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[1].ends_with("ERROR tervanex: two"));

  if (::geteuid() != 0) {  // permissions bind everyone but the superuser
    fs::create_directories(dir.path() / "ro");
    // Without the write bit no `logs` folder can be made inside; the execute bit is kept so that
    // the existence check below can still look into the folder.
    fs::permissions(dir.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    FileLog locked(dir.path() / "ro/logs/launcher.log", dir.path() / "ro/logs/launcher.1.log", err.fd);
    locked.write(Level::Info, "tervanex", "three");
    EXPECT_FALSE(fs::exists(dir.path() / "ro/logs"));
    EXPECT_EQ(lines_of(err.text()).size(), 3u);
    fs::permissions(dir.path() / "ro", fs::perms::owner_all);
  }
}

TEST(FileLog, LinesFromTwoThreadsStayWhole) {
  tervane_testkit::TempDir dir;
  CaughtOutput err;
  const fs::path log = dir.path() / "logs/launcher.log";
  const fs::path earlier = dir.path() / "logs/launcher.1.log";
  FileLog sink(log, earlier, err.fd);
  // A line here takes 83 bytes plus the digits of its number, about 1.74 million bytes for both
  // threads. That is past one limit of 1,048,576 but short of two, so no generation is lost.
  // Raising the count far enough for a second rotation would break the test.
  constexpr int per_thread = 10'000;
  auto writer = [&](char name) {
    for (int i = 0; i < per_thread; ++i) sink.write(Level::Info, "tervanex", fmt_line(name, i));
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  // 20,000 lines pass the limit once: both generations together hold every line, each whole.
  auto lines = lines_of(read_file(earlier));
  auto rest = lines_of(read_file(log));
  // The earlier generation goes first, which keeps the joined lines in the order they were
  // written.
  lines.insert(lines.end(), rest.begin(), rest.end());
  ASSERT_EQ(lines.size(), 2u * per_thread);
  const std::regex whole(R"(.* INFO  tervanex: [ab] \d+ \.{32}$)");
  std::map<char, int> next{{'a', 0}, {'b', 0}};
  for (const auto& line : lines) {
    ASSERT_TRUE(std::regex_match(line, whole)) << line;
    // "tervanex: " is 10 characters long, so the thread's letter sits at +10 and its number starts
    // at +12, where `stoi` stops at the next space.
    char name = line[line.find("tervanex: ") + 10];
    int number = std::stoi(line.substr(line.find("tervanex: ") + 12));
    EXPECT_EQ(number, next[name]++);  // each thread's lines in its own order
  }
}

}  // namespace
}  // namespace tervane_app::logging
