/*
 * Runs real child processes through `run_with_environment` and `run_hook` and checks what comes
 * back: a small Java game, `sh` scripts and `sleep`. Most game tests go through `run_game`, which
 * waits for the run to end and then gathers its events, so order and content are checked on a
 * finished list. The grace test instead reads events while the game runs, since it has to cancel
 * in the middle. Hook tests check the returned outcome alone, plus the file system and `/proc` for
 * side effects.
 */
#include "tervane_core/launching/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tervane_core/launching/command_line.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/tiny_game_path.hpp"

namespace tervane_core::launching {
namespace {

using namespace std::chrono_literals;
using tervane_transfer::CancellationToken;
using ::testing::Contains;

// The outcome of one finished game run. The searches return -1 when nothing matches; a check like
// `position<Started>() + 1 == position_of_line(...)` still fails then, because -1 + 1 is 0 and
// index 0 belongs to Spawned.
struct Run {
  std::expected<GameExit, ProcessError> result;
  std::vector<GameEvent> events;

  std::vector<std::string> lines(LogStream stream) const {
    std::vector<std::string> found;
    for (const auto& event : events)
      if (auto* output = std::get_if<GameEvent::Output>(&event.value); output && output->stream == stream)
        found.push_back(output->line);
    return found;
  }
  // Position of the first event of kind E, or of the first output line holding `text`.
  template <class E>
  std::ptrdiff_t position() const {
    for (std::size_t i = 0; i < events.size(); ++i)
      if (std::holds_alternative<E>(events[i].value)) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
  // Compares whole lines: "Setting user:" does not find "Setting user: x".
  std::ptrdiff_t position_of_line(std::string_view text) const {
    for (std::size_t i = 0; i < events.size(); ++i)
      if (auto* output = std::get_if<GameEvent::Output>(&events[i].value); output && output->line == text)
        return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
};

// The default grace of 10 s is far longer than these short scripts take, so a Started event in
// them comes from the marker line and not from the clock.
Run run_game(const std::vector<std::string>& command, const std::filesystem::path& folder,
             const EnvironmentPairs& environment = {}, std::chrono::nanoseconds grace = 10s,
             const CancellationToken& token = CancellationToken()) {
  tervane_runtime::Channel<GameEvent> events;
  // Nobody closes this channel, so the loop below stops at an empty queue. That loses nothing,
  // because the run has already returned and Exited was sent before.
  Run run{run_with_environment(grace, command, folder, environment, events, token), {}};
  while (auto event = events.try_recv()) run.events.push_back(std::move(*event));
  return run;
}

// The tiny game's command line as the launcher builds it for a release.
std::vector<std::string> tiny_game_command(std::vector<std::string> game_arguments) {
  tervane_minecraft::LaunchPlan plan;
  plan.jvm_arguments = {"-cp", tervane_testkit::kTinyGameJar};
  plan.main_class = "TinyGame";
  plan.game_arguments = std::move(game_arguments);
  settings::LaunchTuning tuning;
  tuning.game_arguments = {"--tiny-lines", "3"};
  return command_line(plan, GameOptions("java").with_memory(16, 64).with_tuning(tuning));
}

TEST(GameProcess, RunsTheTinyGameUnderTheJvm) {
  tervane_testkit::TempDir dir;
  auto game = dir.path() / "profiles" / "a" / "game";  // made by the run
  auto run = run_game(
      tiny_game_command({"--username", "Steve", "--accessToken", "t0k", "--tiny-exit-code", "3", "--tiny-print-cwd"}),
      game, {{"INST_ID", "a"}, {"INST_NAME", "My \"game\"; $(x)"}, {"INST_ID", "b"}});
  ASSERT_TRUE(run.result) << run.result.error().message();
  EXPECT_EQ(run.result->code, 3);
  EXPECT_TRUE(run.result->started);
  EXPECT_FALSE(run.result->stopped);

  ASSERT_FALSE(run.events.empty());
  EXPECT_TRUE(std::holds_alternative<GameEvent::Spawned>(run.events.front().value));
  auto* exited = std::get_if<GameEvent::Exited>(&run.events.back().value);
  ASSERT_NE(exited, nullptr);
  EXPECT_EQ(exited->code, 3);
  // Started at the line, and before it.
  EXPECT_EQ(run.position<GameEvent::Started>() + 1, run.position_of_line("Setting user: Steve"));

  auto out = run.lines(LogStream::Stdout);
  EXPECT_THAT(out, Contains("arg: --accessToken"));
  EXPECT_THAT(out, Contains("arg: --tiny-lines"));
  EXPECT_THAT(out, Contains("env: INST_ID=b"));  // a later pair replaces an earlier one
  EXPECT_THAT(out, Contains("env: INST_NAME=My \"game\"; $(x)"));
  // The test never creates this folder, so the line shows that the run made it and started the
  // game inside it.
  EXPECT_THAT(out, Contains("cwd: " + game.string()));
  EXPECT_THAT(out, Contains("line 3"));
}

TEST(GameProcess, InvalidUtf8DoesNotEndTheCapture) {
  tervane_testkit::TempDir dir;
  auto jvm = run_game(tiny_game_command({"--tiny-invalid-utf8", "--tiny-stderr", "after"}), dir.path());
  ASSERT_TRUE(jvm.result);
  EXPECT_THAT(jvm.lines(LogStream::Stdout), Contains("invalid: \xEF\xBF\xBD(\xEF\xBF\xBD"));
  EXPECT_THAT(jvm.lines(LogStream::Stderr), Contains("after"));

  // \303 opens a two-byte sequence but "(" cannot continue it, so that byte alone becomes U+FFFD
  // (EF BF BD) and "(" stays; \377 is never valid in UTF-8. The line "b" proves that reading went
  // on.
  auto same_stream = run_game({"sh", "-c", R"(printf 'a\n\303(\377\nb\n')"}, dir.path());
  EXPECT_EQ(same_stream.lines(LogStream::Stdout), (std::vector<std::string>{"a", "\xEF\xBF\xBD(\xEF\xBF\xBD", "b"}));
}

TEST(GameProcess, StartMarkerOnStandardError) {
  tervane_testkit::TempDir dir;
  auto run = run_game({"sh", "-c", "echo before; echo 'Setting user: x' >&2; echo after"}, dir.path());
  ASSERT_TRUE(run.result);
  EXPECT_TRUE(run.result->started);
  // Started is sent directly ahead of the line that caused it, also when that line comes from
  // standard error.
  EXPECT_EQ(run.position<GameEvent::Started>() + 1, run.position_of_line("Setting user: x"));
  EXPECT_LT(run.position_of_line("before"), run.position<GameEvent::Started>());
}

TEST(GameProcess, WithoutTheMarkerStartedOnlyAfterTheGrace) {
  tervane_testkit::TempDir dir;
  // Ends long before the 10 s grace and never prints the marker, so neither cause of Started
  // occurs.
  auto quick = run_game({"sh", "-c", "echo hello; exit 4"}, dir.path());
  ASSERT_TRUE(quick.result);
  EXPECT_FALSE(quick.result->started);
  EXPECT_EQ(quick.result->code, 4);
  EXPECT_EQ(quick.position<GameEvent::Started>(), -1);

  // A game that prints nothing counts as started once the grace has passed; cancelling it then
  // kills it: no exit code, stopped.
  tervane_runtime::Channel<GameEvent> events;
  // Declared before the thread, like the channel, so that the jthread joins before either is
  // destroyed.
  CancellationToken token;
  // The call blocks until the game ends, so it needs its own thread while this one reads. Closing
  // the channel afterwards is what ends the `recv` loop.
  std::jthread run([&] {
    auto exit = run_with_environment(20ms, std::vector<std::string>{"sleep", "30"}, dir.path(), {}, events, token);
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->started);
    EXPECT_TRUE(exit->stopped);
    EXPECT_EQ(exit->code, std::nullopt);
    events.close();
  });
  bool started = false;
  std::optional<GameEvent::Exited> exited;
  while (auto event = events.recv()) {
    if (std::holds_alternative<GameEvent::Started>(event->value)) {
      started = true;
      // Cancelling only after Started proves that the grace passed first. The loop then keeps
      // reading, since Exited is still to come.
      token.cancel();
    }
    if (auto* e = std::get_if<GameEvent::Exited>(&event->value)) exited = *e;
  }
  EXPECT_TRUE(started);
  ASSERT_TRUE(exited);
  EXPECT_TRUE(exited->stopped);
}

TEST(GameProcess, KilledBySignalHasNoExitCode) {
  tervane_testkit::TempDir dir;
  // `$$` is the shell's own process id. A process ended by a signal has no exit status, and as the
  // launcher did not kill it, the run is not marked stopped.
  auto run = run_game({"sh", "-c", "kill -9 $$"}, dir.path());
  ASSERT_TRUE(run.result);
  EXPECT_EQ(run.result->code, std::nullopt);
  EXPECT_FALSE(run.result->stopped);
}

TEST(GameProcess, StartErrors) {
  tervane_testkit::TempDir dir;
  auto empty = run_game({}, dir.path());
  ASSERT_FALSE(empty.result);
  EXPECT_EQ(empty.result.error().message(), "empty command line");
  // Nothing was started, so not even Spawned is sent.
  EXPECT_TRUE(empty.events.empty());

  auto missing = run_game({"/nonexistent/java", "-version"}, dir.path());
  ASSERT_FALSE(missing.result);
  EXPECT_EQ(missing.result.error().message(), "could not start /nonexistent/java: No such file or directory");

  // A bare name is looked up along PATH, unlike the absolute path above, yet the failure reads the
  // same.
  auto not_on_path = run_game({"no-such-wrapper-here", "java"}, dir.path());
  ASSERT_FALSE(not_on_path.result);
  EXPECT_EQ(not_on_path.result.error().message(), "could not start no-such-wrapper-here: No such file or directory");
}

TEST(GameProcess, InheritsNoLauncherDescriptor) {
  tervane_testkit::TempDir dir;
  int fd = ::open(dir.path().c_str(), O_RDONLY);  // deliberately without close-on-exec
  ASSERT_GE(fd, 0);
  // The descriptor stays open here until the run is over. With fd 7 the script looks for
  // /proc/self/fd/7, which exists in the child only if it was inherited.
  auto run = run_game(
      {"sh", "-c", "if [ -e /proc/self/fd/" + std::to_string(fd) + " ]; then echo leaked; else echo clean; fi"},
      dir.path());
  ::close(fd);
  ASSERT_TRUE(run.result);
  EXPECT_EQ(run.lines(LogStream::Stdout), std::vector<std::string>{"clean"});
}

TEST(Hook, RunsTheCommandWithValuesOnlyInTheEnvironment) {
  tervane_testkit::TempDir dir;
  CancellationToken token;
  // The shell expands "$INST_NAME" once and does not evaluate the result again, so both forms of
  // command substitution are printed as text. Had either run, its file would be in the hook's
  // folder, checked below.
  auto outcome = run_hook(R"(echo "$INST_NAME"; echo oops >&2; pwd; exit 3)", dir.path() / "game",
                          {{"INST_NAME", "$(touch pwned); `touch pwned2`"}}, std::nullopt, token);
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(outcome->code, 3);
  EXPECT_FALSE(outcome->stopped);
  EXPECT_THAT(outcome->lines, Contains(std::pair{LogStream::Stdout, std::string("$(touch pwned); `touch pwned2`")}));
  EXPECT_THAT(outcome->lines, Contains(std::pair{LogStream::Stderr, std::string("oops")}));
  EXPECT_THAT(outcome->lines, Contains(std::pair{LogStream::Stdout, (dir.path() / "game").string()}));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "game" / "pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "game" / "pwned2"));
}

// Polls up to 500 times, 10 ms apart, so about 5 s, because a killed process does not vanish at
// once.
bool process_gone(pid_t pid) {
  // Gone, or a zombie waiting for whoever inherited it.
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!stat || !std::getline(stat, text)) return true;
    // The name in parentheses may itself hold ")", so the last one counts. In "812 (sleep) Z 1" it
    // is at index 10 and the state letter at 12.
    auto close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(Hook, PastItsLimitTheHookAndItsChildrenAreKilled) {
  tervane_testkit::TempDir dir;
  CancellationToken token;
  // `$!` is the process id of the background sleep, and `wait` keeps the shell alive past the
  // limit. If only the shell were killed, the sleep would last 30 s and outlive the 5 s of
  // `process_gone`.
  auto outcome = run_hook("sleep 30 & echo $!; echo started; wait", dir.path(), {}, 200ms, token);
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_TRUE(outcome->stopped);
  EXPECT_EQ(outcome->code, std::nullopt);
  ASSERT_EQ(outcome->lines.size(), 2u);  // what it printed before stays
  EXPECT_EQ(outcome->lines[1].second, "started");
  EXPECT_TRUE(process_gone(std::stoi(outcome->lines[0].second)));
}

TEST(Hook, CancelledTokenStopsIt) {
  tervane_testkit::TempDir dir;
  CancellationToken token;
  // Cancelled before the start, the hook still gives an outcome marked stopped, not an error.
  token.cancel();
  auto outcome = run_hook("sleep 30", dir.path(), {}, std::nullopt, token);
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->stopped);
}

TEST(Hook, StartErrorNamesTheWholeCommand) {
  tervane_testkit::TempDir dir;
  // A regular file cannot contain a folder, so the hook's working folder can be neither made nor
  // entered.
  auto file = dir.write("not-a-folder", "x");
  CancellationToken token;
  auto outcome = run_hook("echo hi", file / "game", {}, std::nullopt, token);
  ASSERT_FALSE(outcome);
  // The error names the user's command text rather than `sh`; the system's reason after the colon
  // is left open.
  EXPECT_THAT(outcome.error().message(), ::testing::StartsWith("could not start echo hi: "));
}

}  // namespace
}  // namespace tervane_core::launching
