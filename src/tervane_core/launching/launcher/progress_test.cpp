/*
 * Checks the output record on disk and the forwarder that turns game events into its lines and
 * into launch updates. Tests either hand the forwarder one event at a time with `forward`, which
 * flushes before it returns, or let `forward_all` empty a channel that another thread fills. They
 * then drain the updates and read the record back from a temporary folder. The end-to-end test
 * starts a real Java process, so it needs `java` on the machine.
 */
#include "tervane_core/launching/launcher/progress.hpp"

#include <cstdlib>
#include <ctime>
#include <regex>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tervane_core/launching/command_line.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/tiny_game_path.hpp"

namespace tervane_core::launching::launcher {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Updates = tervane_runtime::Channel<LaunchUpdate>;

// Takes only what is queued at the moment and does not wait for more, so the tests call it once
// the forwarding is over.
std::vector<LaunchUpdate> drain(Updates& updates) {
  std::vector<LaunchUpdate> all;
  while (auto update = updates.try_recv()) all.push_back(std::move(*update));
  return all;
}

// Keeps the signals in the order they were sent and drops the output lines between them.
std::vector<LaunchSignal> signals(const std::vector<LaunchUpdate>& updates) {
  std::vector<LaunchSignal> found;
  for (const auto& update : updates)
    if (auto* signal = std::get_if<LaunchSignal>(&update.value)) found.push_back(*signal);
  return found;
}

std::vector<std::string> file_lines(const std::filesystem::path& game) {
  auto text = tervane_testkit::file_contents(game / "logs" / "tervane-output.log");
  std::vector<std::string> lines;
  std::size_t start = 0;
  // `start` moves just past each line feed. For "a\nb\n" it ends at 4, the size of the text; for
  // "a\nb" it stops at 2 of 3, and the check below fails, which is how a half-written last line
  // shows up. An empty file gives no lines and passes.
  for (auto end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "every record ends with a line feed";
  return lines;
}

GameEvent out(std::string line) { return GameEvent::Output{LogStream::Stdout, std::move(line)}; }

TEST(OutputHeading, NamesTheGameTheLoaderAndJava) {
  instances::InstanceRecord record{.id = "a", .name = "A", .game_version = "1.21.1"};
  java::JavaRuntime java;
  java.java = "/jvm/21/bin/java";
  java.version = "21.0.4";
  auto now = std::chrono::system_clock::now();

  auto vanilla = heading(record, java, now);
  ASSERT_EQ(vanilla.size(), 2u);
  // `regex_match` has to cover the whole line. The stamp is only checked for its shape, because
  // `now` and the machine's zone differ from run to run; the exact value is left to
  // LocalTimeWithItsOffset.
  EXPECT_TRUE(std::regex_match(vanilla[0], std::regex("Tervanex [0-9.]+ · the game's output from "
                                                      "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d [+-]\\d\\d:\\d\\d")))
      << vanilla[0];
  EXPECT_EQ(vanilla[1], "Minecraft 1.21.1 · Java 21.0.4 at /jvm/21/bin/java");

  record.loader = instances::Loader::Fabric;
  record.loader_version = "0.16.10";
  // With a loader set, its name and version go between the game and Java; the second line is
  // otherwise the same as the one above.
  EXPECT_EQ(heading(record, java, now)[1], "Minecraft 1.21.1 · Fabric 0.16.10 · Java 21.0.4 at /jvm/21/bin/java");
}

// Sets TZ for one test and puts the old value back.
class ZoneForTest {
 public:
  // TZ belongs to the whole process, so no other thread may be reading the environment while an
  // object of this class is made or destroyed. The old value is copied into a string first, since
  // the pointer from `getenv` may not survive the `setenv` that follows.
  explicit ZoneForTest(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  // An unset TZ is not the same as an empty one, so it is put back by unsetting. `tzset` makes the
  // C library read the variable again.
  ~ZoneForTest() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all.
  std::optional<std::string> old_;
};

TEST(OutputHeading, LocalTimeWithItsOffset) {
  instances::InstanceRecord record{.id = "a", .name = "A", .game_version = "1.21.1"};
  java::JavaRuntime java;
  const auto moment = std::chrono::system_clock::from_time_t(1740823445);  // 2025-03-01 10:04:05 UTC
  struct Case {
    const char* zone;
    std::string_view stamp;
  };
  // POSIX zone strings count westwards, so their sign is the reverse of the printed offset:
  // "XYZ-8" lies eight hours east and turns 10:04:05 into 18:04:05 +08:00, while "XYZ+3:30" gives
  // 06:34:05 -03:30. The half hour checks that minutes are carried with the right sign, and UTC0
  // that zero prints as +00:00.
  for (auto [zone, stamp] :
       {Case{"XYZ-8", "2025-03-01 18:04:05 +08:00"}, Case{"XYZ+3:30", "2025-03-01 06:34:05 -03:30"},
        Case{"UTC0", "2025-03-01 10:04:05 +00:00"}}) {
    // Lives for one pass of the loop, so each case starts from the machine's own zone.
    ZoneForTest zone_for_test(zone);
    EXPECT_THAT(heading(record, java, moment)[0],
                ::testing::EndsWith(std::string("output from ") + std::string(stamp)));
  }
}

TEST(OutputFile, ReplacesTheOldFileAndCannotBeMadeInAFile) {
  tervane_testkit::TempDir dir;
  const auto logs = dir.path() / "game" / "logs";
  // Longer than the new record on purpose: overwriting the file in place without cutting it would
  // leave a tail that `file_lines` would show.
  dir.write("game/logs/tervane-output.log", "an older launch, much longer than the new one\n");
  // The hidden name is already taken, so setting the previous record aside has to replace what is
  // there.
  dir.write("game/logs/.tervane-output.log.old", "left by a launcher that never closed its record\n");
  {
    auto file = OutputFile::create(dir.path() / "game", {"one", "two"});
    ASSERT_TRUE(file);
    file->note("signed in offline");
    // The old record waits under its hidden name while the game runs.
    EXPECT_EQ(tervane_testkit::file_contents(logs / ".tervane-output.log.old"),
              "an older launch, much longer than the new one\n");
  }
  // Read only after the scope above has destroyed the file object, which writes what is buffered
  // and removes the hidden old record. Headings and notes both carry the "# " prefix that sets
  // them apart from the game's lines.
  EXPECT_THAT(file_lines(dir.path() / "game"), ElementsAre("# one", "# two", "# signed in offline"));
  EXPECT_FALSE(std::filesystem::exists(logs / ".tervane-output.log.old"));

  // A folder at the record's name is left where it is.
  std::filesystem::remove(logs / "tervane-output.log");
  // The folder has something in it, so the checks below can tell a refused create from one that
  // emptied or replaced it.
  std::filesystem::create_directories(logs / "tervane-output.log" / "kept");
  EXPECT_FALSE(OutputFile::create(dir.path() / "game", {"x"}));
  EXPECT_TRUE(std::filesystem::exists(logs / "tervane-output.log" / "kept"));
  // A refused create must not leave the folder moved to the hidden name either.
  EXPECT_FALSE(std::filesystem::exists(logs / ".tervane-output.log.old"));

  auto blocked = dir.write("blocked", "a file where the game folder should be");
  // Here the game folder itself is a regular file, so no logs folder can be made inside it.
  EXPECT_FALSE(OutputFile::create(blocked, {"x"}));
}

// A link left at the record's name, by a mod or a copied game folder, is replaced; the file it
// leads to keeps its bytes.
TEST(OutputFile, ReplacesALinkAtItsNameWithoutWritingThroughIt) {
  using Link = void (*)(const std::filesystem::path&, const std::filesystem::path&);
  // The two kinds would do harm in different ways: opening a symbolic link leads to the target,
  // while a hard link is the very same file, so cutting or writing it in place changes the
  // player's notes.
  const std::pair<const char*, Link> cases[] = {
      {"symbolic", [](const auto& to, const auto& at) { std::filesystem::create_symlink(to, at); }},
      {"hard", [](const auto& to, const auto& at) { std::filesystem::create_hard_link(to, at); }},
  };
  for (const auto& [kind, link] : cases) {
    tervane_testkit::TempDir dir;
    const auto kept = dir.write("notes.txt", "the player's notes\n");
    std::filesystem::create_directories(dir.path() / "game" / "logs");
    link(kept, dir.path() / "game" / "logs" / "tervane-output.log");
    {
      auto file = OutputFile::create(dir.path() / "game", {"heading"});
      ASSERT_TRUE(file) << kind;
    }
    EXPECT_EQ(tervane_testkit::file_contents(kept), "the player's notes\n") << kind;
    EXPECT_THAT(file_lines(dir.path() / "game"), ElementsAre("# heading")) << kind;
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "game" / "logs" / "tervane-output.log")) << kind;
  }
}

TEST(GameForwarder, CapsTheFileButNotTheScreen) {
  tervane_testkit::TempDir dir;
  auto file = OutputFile::create(dir.path(), {"h"}, /*limit=*/20);  // "# h\n" is 4 bytes
  ASSERT_TRUE(file);
  auto forwarder = GameForwarder::recording(std::move(*file));
  Updates updates;
  forwarder.forward(GameEvent::Started{}, updates);
  // The cap closes the file for good. "x" needs 2 bytes and 15 + 2 would still fit in 20, yet it
  // is not recorded after "abcde" was refused; otherwise the record would have silent gaps. The
  // cap note and the end note are still written past the limit.
  for (auto line : {"0123456789", "abcde", "more", "x"}) forwarder.forward(out(line), updates);
  forwarder.forward(GameEvent::Exited{0, 1500ms, false}, updates);
  // 4 + 11 = 15; "abcde" would make 21.
  EXPECT_THAT(file_lines(dir.path()), ElementsAre("# h", "0123456789", std::string("# ") + std::string(cap_note),
                                                  "# The game ended with exit code 0 after 1.5 s."));
  std::vector<std::string> shown;
  for (const auto& update : drain(updates))
    if (auto* line = std::get_if<LaunchUpdate::Line>(&update.value)) shown.push_back(line->text);
  EXPECT_THAT(shown, ElementsAre("0123456789", "abcde", "more", "x"));
}

TEST(GameForwarder, EarlyExitReportsTheLast50Lines) {
  auto forwarder = GameForwarder::recording(std::nullopt);
  Updates updates;
  // No started event is sent, so the exit below counts as early. Of 80 lines the forwarder
  // remembers the last 50, which are 31 to 80.
  for (int i = 1; i <= 80; ++i) forwarder.forward(out("line " + std::to_string(i)), updates);
  forwarder.forward(GameEvent::Exited{1, 1s, false}, updates);
  auto sent = signals(drain(updates));
  // The failure stands in place of the usual exited signal; it is not sent in addition to it.
  ASSERT_EQ(sent.size(), 1u);
  auto* failed = std::get_if<LaunchSignal::Failed>(&sent[0].value);
  ASSERT_NE(failed, nullptr);
  auto& early = std::get<LaunchFailure::ExitedEarly>(failed->failure.value);
  EXPECT_EQ(early.code, 1);
  ASSERT_EQ(early.lines.size(), 50u);
  EXPECT_EQ(early.lines.front(), "line 31");
  EXPECT_EQ(early.lines.back(), "line 80");
}

TEST(GameForwarder, EndNotesAndEndSignals) {
  struct Case {
    bool started;
    GameEvent::Exited exited;
    std::string note;
    LaunchSignal signal;
  };
  // Durations are shown in seconds with one decimal, so 12340 ms reads 12.3 s. The last case stops
  // a game that never started: that is reported as stopped, not as an early exit.
  const Case cases[] = {
      {true, {0, 12340ms, false}, "# The game ended with exit code 0 after 12.3 s.", LaunchSignal::Exited{0}},
      {true,
       {std::nullopt, 2s, false},
       "# The game ended without an exit code after 2.0 s.",
       LaunchSignal::Exited{std::nullopt}},
      {true, {std::nullopt, 3s, true}, "# The launcher stopped the game after 3.0 s.", LaunchSignal::Stopped{}},
      {false, {std::nullopt, 3s, true}, "# The launcher stopped the game after 3.0 s.", LaunchSignal::Stopped{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    tervane_testkit::TempDir dir;
    Updates updates;
    {
      auto file = OutputFile::create(dir.path(), {});
      ASSERT_TRUE(file);
      auto forwarder = GameForwarder::recording(std::move(*file));
      if (c.started) forwarder.forward(GameEvent::Started{}, updates);
      forwarder.forward(c.exited, updates);
    }
    // The file was created without headings and the started event writes no line, so the end note
    // is all it holds.
    EXPECT_THAT(file_lines(dir.path()), ElementsAre(c.note));
    auto sent = signals(drain(updates));
    ASSERT_FALSE(sent.empty());
    // Only the last signal is compared, since the cases with a started event send a started signal
    // before it.
    EXPECT_EQ(sent.back(), c.signal);
  }
}

TEST(GameForwarder, RecordsTheTinyGameRunEndToEnd) {
  tervane_testkit::TempDir dir;
  auto game = dir.path() / "game";
  tervane_minecraft::LaunchPlan plan;
  plan.jvm_arguments = {"-cp", tervane_testkit::kTinyGameJar};
  plan.main_class = "TinyGame";
  plan.game_arguments = {"--username",   "Steve", "--accessToken", "secret-token-1234",
                         "--tiny-lines", "2000",  "--tiny-stderr", "bye"};
  auto command = command_line(plan, GameOptions("java"));

  auto file = OutputFile::create(game, {"heading"});
  ASSERT_TRUE(file);
  auto forwarder = GameForwarder::recording(std::move(*file));
  tervane_runtime::Channel<GameEvent> events;
  Updates updates;
  tervane_transfer::CancellationToken token;
  // Begins as an error, so a run that never assigns a result cannot pass for a successful one.
  std::expected<GameExit, ProcessError> exit = std::unexpected(ProcessError::empty_command_line());
  // The game runs on its own thread because `forward_all` blocks this one. Closing the channel
  // afterwards lets `forward_all` return even when the launch fails without an exited event.
  std::jthread run([&] {
    exit = run_with_environment(start_grace, command, game, {{"INST_ID", "a"}}, events, token);
    events.close();
  });
  int spawned = 0;
  EXPECT_TRUE(forwarder.forward_all(events, updates, [&] { ++spawned; }));
  // `exit` is written by the other thread and may be read only after this join.
  run.join();
  EXPECT_EQ(spawned, 1);
  ASSERT_TRUE(exit) << exit.error().message();
  EXPECT_EQ(exit->code, 0);

  auto sent = drain(updates);
  EXPECT_THAT(signals(sent), ElementsAre(LaunchSignal::Started{}, LaunchSignal::Exited{0}));
  // The started signal is at index 0, so the game's first line is at 1; the exited signal comes
  // last, which puts the final line at size - 2.
  EXPECT_EQ(std::get<LaunchUpdate::Line>(sent[1].value).text, "Setting user: Steve");
  EXPECT_EQ(std::get<LaunchUpdate::Line>(sent[sent.size() - 2].value), (LaunchUpdate::Line{LogStream::Stderr, "bye"}));
  auto lines = file_lines(game);
  EXPECT_EQ(lines.front(), "# heading");
  EXPECT_EQ(lines[1], "Setting user: Steve");
  EXPECT_THAT(lines, ::testing::Contains("line 2000"));
  EXPECT_THAT(lines.back(), ::testing::StartsWith("# The game ended with exit code 0 after "));
  // The token was part of the real command line; the form meant for showing must not contain it.
  const std::string secrets[] = {"secret-token-1234"};
  EXPECT_THAT(shown_command_line(command, secrets), ::testing::Not(HasSubstr("secret-token-1234")));
}

// Lines wait in the buffer while more keep coming, but a game that pauses finds them in the file
// without having to end; the channel closing without an exited event writes the rest.
TEST(GameForwarder, LinesReachTheFileWhenTheGamePauses) {
  tervane_testkit::TempDir dir;
  auto file = OutputFile::create(dir.path(), {"heading"});
  ASSERT_TRUE(file);
  auto forwarder = GameForwarder::recording(std::move(*file));
  tervane_runtime::Channel<GameEvent> events;
  Updates updates;
  // False, because the channel is closed without an exited event ever being sent.
  std::jthread forwarding([&] { EXPECT_FALSE(forwarder.forward_all(events, updates)); });
  events.send(GameEvent::Output{LogStream::Stdout, "first"});
  events.send(GameEvent::Output{LogStream::Stdout, "second"});
  std::vector<std::string> lines;
  // Looks every 20 ms for up to 5 s, far longer than the 100 ms of `flush_pause`, so a slow
  // machine does not fail the test. Three lines are the heading and the two sent above.
  for (auto waited = 0ms; waited < 5s; waited += 20ms) {
    lines = file_lines(dir.path());
    if (lines.size() == 3) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_THAT(lines, ElementsAre("# heading", "first", "second"));
  // The channel closes right behind this line, so it reaches the file through the final write and
  // need not wait for a pause.
  events.send(GameEvent::Output{LogStream::Stderr, "third"});
  events.close();
  forwarding.join();
  EXPECT_THAT(file_lines(dir.path()), ElementsAre("# heading", "first", "second", "third"));
}

TEST(GameForwarder, ANoFileLaunchStillForwardsEveryLine) {
  auto forwarder = GameForwarder::recording(std::nullopt);
  Updates updates;
  forwarder.forward(GameEvent::Spawned{1}, updates);
  forwarder.forward(out("hello"), updates);
  // The spawned event leaves no update behind; the line is the only one.
  EXPECT_THAT(drain(updates), ElementsAre(LaunchUpdate::line(LogStream::Stdout, "hello")));
}

}  // namespace
}  // namespace tervane_core::launching::launcher
