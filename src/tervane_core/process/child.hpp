// Child programs: the one way the launcher starts another program (Java inspection, installer
// processors, launch hooks, the game itself).
//
//   Command command{.program = "/bin/sh", .arguments = {"-c", script}, .environment = env};
//   command.out = Output::lines([&](std::string_view line) { log(line); });
//   command.err = Output::tail(64 * 1024);
//   auto child = spawn(std::move(command));
//   if (!child) return child.error();
//   auto done = child->wait({.limit = std::chrono::seconds(30), .token = &token});
//   if (done && done->status.success()) ...
//
// Contract:
// - Started with posix_spawn from an argument vector: no shell, no search along PATH.
// - The child inherits standard input, output and error only. Every other descriptor of the
//   launcher is closed in the child whatever its close-on-exec flag, so a child never holds the
//   data folder's writer lock or a download's file. Signal dispositions are reset to their
//   defaults and the signal mask is emptied, so a signal the launcher ignores reaches the child.
// - The child leads a new process group. `kill` ends the whole group, grandchildren included,
//   and so does destroying the `Child`: nothing a child started outlives its handle.
// - Both output streams are drained together on one thread from the start, whether or not
//   anyone waits, so a child is never held up for long by a full pipe. Line callbacks run on
//   that thread: they must not throw, and a slow one holds back the child's output. A line
//   reaches its callback within a few tens of milliseconds of being written.
// - `wait` sleeps on a condition (no polling) until the program ends, the time limit passes
//   (an error; the program keeps running and may be waited for again) or the token is
//   cancelled (the group is killed and the wait ends with `Cancelled`).
// A `Child` may be used from one thread at a time; `kill` may be called from any thread.
#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>

#include "tervane_core/process/command.hpp"
#include "tervane_core/process/process_error.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::process {

struct ExitStatus {
  std::optional<int> code{};    // the exit code when the program ended by itself
  std::optional<int> signal{};  // the signal that ended it otherwise

  bool success() const { return code == 0; }
  // "exit code 1" or "signal 9".
  std::string describe() const;
};

struct Finished {
  ExitStatus status{};
  // The kept tails of the streams (`Output::tail`), invalid UTF-8 replaced by U+FFFD; empty for
  // a stream without a tail.
  std::string out_tail{};
  std::string err_tail{};
};

struct WaitOptions {
  std::optional<std::chrono::milliseconds> limit{};
  const tervane_transfer::CancellationToken* token = nullptr;
};

class Child {
 public:
  Child(Child&&) noexcept;
  Child& operator=(Child&&) noexcept;
  ~Child();

  pid_t id() const;

  std::expected<Finished, ProcessError> wait(const WaitOptions& options = {});

  // Sends SIGKILL to the child's whole process group. Harmless once everything has ended.
  void kill();
  // Sends `signal` to the whole group, for a polite stop (SIGTERM) before `kill`.
  void signal_group(int signal);

  struct State;

 private:
  friend std::expected<Child, ProcessError> spawn(Command command);
  explicit Child(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

std::expected<Child, ProcessError> spawn(Command command);

// Starts and waits in one step.
std::expected<Finished, ProcessError> run(Command command, const WaitOptions& options = {});

}  // namespace tervane_core::process
