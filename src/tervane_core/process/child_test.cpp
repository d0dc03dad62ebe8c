/*
 * Spawns real programs, mainly /bin/sh scripts, and checks what comes back: status, lines, tails
 * and which processes are left. A test builds a Command, points its output at a Lines collector, a
 * callback or a tail, and hands it to run, or to spawn when it needs the handle while the program
 * is going. Callbacks fill their targets on the drain thread, so those targets are declared before
 * the handle and outlive it. Once wait returns a result the drain is done, and the targets can be
 * read without a lock; until then they need one. Process checks read /proc, which ties these tests
 * to Linux.
 */
#include "tervane_core/process/child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the lines are asserted before they are read
namespace tervane_core::process {
namespace {

using namespace std::chrono_literals;

// The environment is just PATH, so a test knows exactly what its child was given. Arguments pushed
// after the script become $0, $1 and so on.
Command shell(std::string script) {
  return Command{
      .program = "/bin/sh", .arguments = {"-c", std::move(script)}, .environment = {{"PATH", "/usr/bin:/bin"}}};
}

// Collects lines from the drain thread.
struct Lines {
  // Guards `lines` while the drain thread may still append.
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> lines;
  // The callback keeps `this`, so the collector must neither move nor die while the child can
  // still write. Each line is copied, because the view points into a buffer that the next read
  // overwrites.
  Output output() {
    return Output::lines([this](std::string_view line) {
      std::lock_guard lock(mutex);
      lines.emplace_back(line);
      arrived.notify_all();
    });
  }
  // Waits for the first line while the child still runs; empty when none came within the limit. It
  // returns a copy, since later lines may move the vector's storage.
  std::optional<std::string> first(std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex);
    if (!arrived.wait_for(lock, limit, [&] { return !lines.empty(); })) return std::nullopt;
    return lines.front();
  }
};

// True when the process is gone or only a zombie waiting for whoever adopted it.
bool ended_now(pid_t pid) {
  // The state letter follows the parenthesised program name, which may itself hold spaces or
  // brackets, so the last ')' is the one to look for. In "42 (sleep) Z 1" it is at index 9 and the
  // state at 11.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return true;
  std::string line;
  std::getline(stat, line);
  auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// A killed process closes its descriptors before the kernel has finished tearing it down, so
// its end is awaited briefly rather than expected at once.
bool ended(pid_t pid) {
  // The process is looked at before the clock, so one that is already gone costs no sleep.
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10); !ended_now(pid);) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(Child, PassesArgumentsEnvironmentAndInputAsGiven) {
  Lines out;
  auto command = shell(R"(printf '%s|' "$1" "$2"; echo "$ONLY"; env | wc -l; cat)");
  // This one becomes $0; the next two are $1 and $2, which printf shows. Had a shell parsed the
  // arguments again, $(touch x) would have run and the quotes around c would be lost.
  command.arguments.push_back("zero");
  command.arguments.push_back("a b;$(touch x)");
  command.arguments.push_back("'c'");
  command.environment["ONLY"] = "set";
  command.input = Input::from_bytes("first\r\nsecond");
  command.out = out.output();
  auto done = run(std::move(command), {.limit = 10s});
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_TRUE(done->status.success());
  // sh adds PWD (and may add SHLVL and _) of its own; nothing of the launcher's arrives.
  ASSERT_EQ(out.lines.size(), 4u);
  // printf writes no line feed, so the echo of ONLY finishes the same line.
  EXPECT_EQ(out.lines[0], "a b;$(touch x)|'c'|set");
  // PATH and ONLY, plus at most the three that sh may add.
  EXPECT_LE(std::stoi(out.lines[1]), 5);
  EXPECT_EQ(out.lines[2], "first");
  // The input has no final line feed, so this line is delivered when the stream ends.
  EXPECT_EQ(out.lines[3], "second");
}

TEST(Child, ReportsExitCodeSignalAndMissingProgram) {
  auto failed = run(shell("exit 3"));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status.code, 3);
  EXPECT_EQ(failed->status.describe(), "exit code 3");

  // $$ is the shell's own pid, so the leader dies by a signal and `code` stays empty, which
  // success() counts as failure.
  auto killed = run(shell("kill -9 $$"));
  ASSERT_TRUE(killed);
  EXPECT_EQ(killed->status.signal, SIGKILL);
  EXPECT_FALSE(killed->status.success());

  auto missing = spawn(Command{.program = "/nonexistent/java"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ProcessError::Kind::Start);
  EXPECT_EQ(missing.error().message(), "could not start \"/nonexistent/java\": No such file or directory");
}

TEST(Child, DrainsTenMegabytesOnBothStreamsWithoutBlocking) {
  // Standard error is filled first: a reader that only read standard output would wait forever.
  auto command = shell("yes err | head -c 10485760 >&2; yes out | head -c 10485760; printf 'no newline'");
  std::atomic<std::size_t> lines = 0;
  std::string last;
  command.out = Output{[&](std::string_view line) {
                         ++lines;
                         last = line;
                       },
                       16};
  command.err = Output::tail(4096);
  // Lines are passed on in bursts at each gathering; the last one comes after the last line.
  std::size_t gatherings = 0;
  std::size_t lines_at_last_gathering = 0;
  command.on_gathered = [&] {
    ++gatherings;
    lines_at_last_gathering = lines;
  };
  auto done = run(std::move(command), {.limit = 60s});
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_TRUE(done->status.success());
  // Each "out\n" is 4 bytes, which makes 2621440 lines, and the unfinished "no newline" adds one.
  EXPECT_EQ(lines.load(), 10485760u / 4 + 1);
  EXPECT_EQ(last, "no newline");
  EXPECT_GT(gatherings, 1u);
  // The end of a stream hands on its unfinished line before on_gathered runs in the same pass, so
  // the last gathering has seen every line.
  EXPECT_EQ(lines_at_last_gathering, lines.load());
  // The last 16 bytes: 10 of "no newline", 4 of "out\n" and 2 of the line before.
  EXPECT_EQ(done->out_tail, "t\nout\nno newline");
  ASSERT_EQ(done->err_tail.size(), 4096u);
  // 4096 is a multiple of the 4 bytes in "err\n", so the cut falls between two lines.
  EXPECT_EQ(done->err_tail.substr(0, 8), "err\nerr\n");
}

TEST(Child, DecodesInvalidUtf8LossilyAndSplitsOverlongLines) {
  Lines out;
  // \303\251 is a valid two-byte character, while \377 can never occur in UTF-8 and is replaced.
  // The run of x is one byte longer than max_line, so one x is left over for a line of its own.
  auto command = shell(R"(printf 'caf\303\251 \377!\n'; head -c 1048577 /dev/zero | tr '\0' x)");
  command.out = out.output();
  auto done = run(std::move(command), {.limit = 20s});
  ASSERT_TRUE(done);
  ASSERT_EQ(out.lines.size(), 3u);
  EXPECT_EQ(out.lines[0], "caf\u00e9 \ufffd!");
  EXPECT_EQ(out.lines[1].size(), Output::max_line);
  EXPECT_EQ(out.lines[2], "x");
}

// A line of exactly the longest length is one line, not a line and an empty one after it.
TEST(Child, ALineOfTheLongestLengthArrivesWhole) {
  // The backslashes are doubled so that the shell's printf, not the C++ compiler, turns them into
  // line ends.
  for (const std::string_view end : {"\\n", "\\r\\n"}) {
    Lines out;
    auto command = shell(fmt::format(R"(head -c 1048576 /dev/zero | tr '\0' x; printf '{}next\n')", end));
    command.out = out.output();
    auto done = run(std::move(command), {.limit = 20s});
    ASSERT_TRUE(done);
    ASSERT_EQ(out.lines.size(), 2u) << end;
    EXPECT_EQ(out.lines[0], std::string(Output::max_line, 'x')) << end;
    EXPECT_EQ(out.lines[1], "next") << end;
  }
}

TEST(Child, KillEndsTheWholeGroupGrandchildrenIncluded) {
  Lines out;
  // The final wait keeps the shell alive as leader beside its sleeping grandchild, whose pid is
  // the line printed.
  auto command = shell("sleep 1000 & echo $!; wait");
  command.out = out.output();
  auto child = spawn(std::move(command));
  ASSERT_TRUE(child);
  auto line = out.first();
  ASSERT_TRUE(line);
  pid_t grandchild = std::stoi(*line);
  // A passed limit kills nothing, so the same handle is waited on again below.
  auto early = child->wait({.limit = 20ms});
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().kind(), ProcessError::Kind::TimedOut);

  child->kill();
  auto done = child->wait({.limit = 10s});
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(done->status.signal, SIGKILL);
  EXPECT_TRUE(ended(grandchild));
}

TEST(Child, DestroyingTheHandleLeavesNoProcessBehind) {
  Lines out;
  auto command = shell("sleep 1000 & echo $!; exit 0");
  command.out = out.output();
  // The sleeper holds the output pipe open after the shell exits; without a grace the wait stops
  // the drain at once, and its final read still collects the line.
  command.drain_grace = 0ms;
  pid_t grandchild = 0;
  {
    auto child = spawn(std::move(command));
    ASSERT_TRUE(child);
    auto done = child->wait({.limit = 10s});
    ASSERT_TRUE(done);
    ASSERT_EQ(out.lines.size(), 1u);
    grandchild = std::stoi(out.lines[0]);
    // wait leaves the rest of the group running; the handle's destructor at the end of this block
    // kills it.
    EXPECT_FALSE(ended_now(grandchild));
  }
  EXPECT_TRUE(ended(grandchild));
}

TEST(Child, TheWaitEndsAfterTheGraceWhenSomethingOutsideTheGroupHoldsTheOutputOpen) {
  Lines out;
  // The sleeper leads a session of its own, out of the group's reach, and keeps the pipe open.
  auto command = shell("setsid sleep 1000 & echo $!; echo last");
  command.out = out.output();
  command.drain_grace = 100ms;
  auto child = spawn(std::move(command));
  ASSERT_TRUE(child);
  const auto begin = std::chrono::steady_clock::now();
  auto done = child->wait({.limit = 10s});
  ASSERT_TRUE(done) << done.error().message();
  // Far above the 100 ms grace to allow for a slow machine, far below the 1000 s sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
  std::lock_guard lock(out.mutex);
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[1], "last");
  const pid_t sleeper = std::stoi(out.lines[0]);
  EXPECT_FALSE(ended_now(sleeper));
  ::kill(sleeper, SIGKILL);
}

TEST(Child, CancellationKillsTheGroupAndEndsTheWait) {
  tervane_transfer::CancellationToken token;
  auto command = shell("echo ready; exec sleep 1000");
  command.out = Output::lines([&](std::string_view line) {
    // Runs on the drain thread, perhaps before wait has subscribed. That order does not matter, as
    // wait also tests is_cancelled() before it sleeps.
    if (line == "ready") token.cancel();
  });
  auto child = spawn(std::move(command));
  ASSERT_TRUE(child);
  auto done = child->wait({.token = &token});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().kind(), ProcessError::Kind::Cancelled);
  EXPECT_EQ(done.error().message(), "operation was cancelled");
  EXPECT_TRUE(ended(child->id()));  // a zombie until the handle reaps it

  // With a token cancelled beforehand, wait kills the group without waiting for a change.
  tervane_transfer::CancellationToken already;
  already.cancel();
  auto second = run(shell("exec sleep 1000"), {.token = &already});
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind(), ProcessError::Kind::Cancelled);
}

TEST(Child, InheritsNoDescriptorAndNoIgnoredSignal) {
  tervane_testkit::TempDir dir;
  auto lock_path = dir.write("writer.lock", "");
  // Opened as careless code would: without close-on-exec, at a number a shell leaves alone.
  int raw = ::open(lock_path.c_str(), O_RDWR);
  ASSERT_GE(raw, 0);
  ASSERT_GE(::dup2(raw, 77), 0);
  ::close(raw);
  // Ignored signals and the signal mask both survive an exec, so a plain spawn would pass these
  // two on.
  auto* previous = ::signal(SIGTERM, SIG_IGN);
  sigset_t blocked, old_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &blocked, &old_mask);

  // Run without a shell, so /proc/self shows the spawned process exactly as it was started.
  Command command{.program = "/bin/grep", .arguments = {"-E", "^Sig(Ign|Blk)", "/proc/self/status"}};
  Lines out;
  command.out = out.output();
  auto done = run(std::move(command), {.limit = 10s});
  auto fd_check = shell("if [ -e /proc/self/fd/77 ]; then echo inherited; else echo closed; fi");
  Lines fd_out;
  fd_check.out = fd_out.output();
  auto checked = run(std::move(fd_check), {.limit = 10s});

  // Restored before the assertions, since a failing ASSERT returns from the test and would leave
  // later tests with the altered state.
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::signal(SIGTERM, previous);
  ::close(77);

  ASSERT_TRUE(done);
  ASSERT_TRUE(checked);
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0], "SigBlk:\t0000000000000000");
  // glibc leaves its two internal signals (32 and 33) ignored in a spawned child; 1 to 31 are reset.
  auto ignored = std::stoull(out.lines[1].substr(out.lines[1].find('\t') + 1), nullptr, 16);
  // Bit n-1 stands for signal n: the mask keeps 1 to 31, and an inherited SIGTERM (15) would show
  // as 0x4000.
  EXPECT_EQ(ignored & 0x7FFFFFFFull, 0u) << out.lines[1];
  EXPECT_EQ(fd_out.lines, std::vector<std::string>{"closed"});
}

TEST(Child, RunsInTheGivenFolderWithStandardInputFromAFile) {
  tervane_testkit::TempDir dir;
  auto input = dir.write("input.txt", "from the file\n");
  auto command = shell("pwd; cat");
  command.directory = dir.path();
  command.input = Input::from_file(input);
  command.out = Output::tail(1024);
  auto done = run(std::move(command), {.limit = 10s});
  ASSERT_TRUE(done);
  // PWD is not passed on, so pwd prints the resolved folder; hence the canonical path, in case the
  // temporary folder is reached through a link.
  EXPECT_EQ(done->out_tail, std::filesystem::canonical(dir.path()).string() + "\nfrom the file\n");
}

TEST(Child, RunsTheRealJvm) {
  Command command{.program = "/usr/lib/jvm/java-17-openjdk-amd64/bin/java",
                  .arguments = {"-version"},
                  .environment = platform::current_environment()};
  // java writes its -version text to standard error.
  command.err = Output::tail(4096);
  auto done = run(std::move(command), {.limit = 60s});
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_TRUE(done->status.success());
  EXPECT_NE(done->err_tail.find("version \"17."), std::string::npos) << done->err_tail;
}

}  // namespace
}  // namespace tervane_core::process
// NOLINTEND(bugprone-unchecked-optional-access)
