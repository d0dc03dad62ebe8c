// The two kinds of child process of a launch: the game (`run_with_environment`) and the user's
// hook commands (`run_hook`). Both run through the child-process layer (process/child.hpp): no
// shell for the game, no launcher descriptor in the child, both streams drained from the start,
// the whole process group killed when the run stops it.
//
//   tervane_runtime::Channel<GameEvent> events;
//   std::jthread run([&] {
//     auto exit = run_with_environment(start_grace, command, game_folder, environment, events, token);
//     events.close();
//   });
//   GameForwarder forwarder = GameForwarder::recording(std::move(file));
//   forwarder.forward_all(events, updates);
//
// Output is read as lines; bytes that are not UTF-8 are replaced by U+FFFD, so one broken line
// never ends the capture of a stream. A hook's values reach it only through its environment:
// its command text is the user's own and is handed to "sh -c" unchanged.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_runtime/channel.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::launching {

enum class LogStream : std::uint8_t { Stdout, Stderr };

// Name and value pairs set, in order, on top of the environment the launcher inherited.
using EnvironmentPairs = std::vector<std::pair<std::string, std::string>>;

// How long a game may run without its start line before it counts as started.
inline constexpr std::chrono::seconds start_grace{5};
// The line by which a game reports that it started.
inline constexpr std::string_view start_marker = "Setting user:";

struct GameEvent {
  struct Spawned {
    std::optional<std::uint32_t> pid{};
    bool operator==(const Spawned&) const = default;
  };
  struct Started {
    bool operator==(const Started&) const = default;
  };
  struct Output {
    LogStream stream;
    std::string line;  // without its line ending
    bool operator==(const Output&) const = default;
  };
  // Always the last event of a run.
  struct Exited {
    std::optional<std::int32_t> code{};
    std::chrono::nanoseconds running{};
    bool stopped = false;  // the launcher stopped the game
    bool operator==(const Exited&) const = default;
  };

  std::variant<Spawned, Started, Output, Exited> value;

  template <class T>
    requires std::is_constructible_v<decltype(value), T&&>
  GameEvent(T&& event) : value(std::forward<T>(event)) {}  // NOLINT: each kind is an event
};

struct GameExit {
  std::optional<std::int32_t> code{};  // only when the game exited by itself (0 to 255)
  std::chrono::nanoseconds running{};
  bool stopped = false;
  bool started = false;
};

struct HookOutcome {
  std::vector<std::pair<LogStream, std::string>> lines{};  // in arrival order
  std::optional<std::int32_t> code{};
  bool stopped = false;  // by the time limit or the token
};

class ProcessError {
 public:
  enum class Kind : std::uint8_t { EmptyCommandLine, Start };

  // "empty command line"
  static ProcessError empty_command_line() { return ProcessError(Kind::EmptyCommandLine, {}, {}); }
  // "could not start {program}: {reason}"
  static ProcessError start(std::string program, std::string reason) {
    return ProcessError(Kind::Start, std::move(program), std::move(reason));
  }

  Kind kind() const noexcept { return kind_; }
  const std::string& program() const noexcept { return program_; }
  std::string message() const;

  bool operator==(const ProcessError&) const = default;

 private:
  ProcessError(Kind kind, std::string program, std::string reason)
      : kind_(kind), program_(std::move(program)), reason_(std::move(reason)) {}
  Kind kind_;
  std::string program_;
  std::string reason_;
};

// Runs the game: `command` is the program (a path, or a name looked up along the PATH of the
// game's environment) and its arguments. Sends Spawned first and Exited last; Started once, at
// the first line holding "Setting user:" (either stream) or when `grace` has passed, whichever
// comes first. When `token` fires the game's process group is killed and the run ends marked
// stopped. `events` is never closed here.
std::expected<GameExit, ProcessError> run_with_environment(std::chrono::nanoseconds grace,
                                                           std::span<const std::string> command,
                                                           const std::filesystem::path& folder,
                                                           const EnvironmentPairs& environment,
                                                           tervane_runtime::Channel<GameEvent>& events,
                                                           const tervane_transfer::CancellationToken& token);

// Runs `sh -c <command>` in `folder`. At `limit` or when `token` fires, the hook's whole process
// group is killed and the outcome is marked stopped; the lines printed before stay.
std::expected<HookOutcome, ProcessError> run_hook(std::string_view command, const std::filesystem::path& folder,
                                                  const EnvironmentPairs& environment,
                                                  std::optional<std::chrono::nanoseconds> limit,
                                                  const tervane_transfer::CancellationToken& token);

}  // namespace tervane_core::launching
