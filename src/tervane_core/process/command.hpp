// Command: everything a child program is started with. `spawn` (child.hpp) takes it.
//
//   Command command{.program = java, .arguments = {"-version"}, .environment = platform::current_environment()};
//   command.err = Output::tail(64 * 1024);
//
// The program is a path (no search along PATH, no shell): the arguments reach it exactly as
// given, so no text from a document or a user can change what runs. The environment is
// explicit: the child sees exactly `environment`, nothing else of the launcher's.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/platform/environment.hpp"

namespace tervane_core::process {

// Variable name to value; written to the child in name order. `platform::current_environment()`
// gives the launcher's own, for callers that pass it on with changes.
using Environment = platform::Environment;

// What the child reads on standard input.
struct Input {
  enum class Kind { Empty, Bytes, File };
  Kind kind = Kind::Empty;
  std::string bytes{};           // Bytes: written through a pipe, which is then closed
  std::filesystem::path file{};  // File: opened for reading

  // End of input at once (the null device).
  static Input empty() { return {}; }
  static Input from_bytes(std::string bytes) { return {Kind::Bytes, std::move(bytes), {}}; }
  static Input from_file(std::filesystem::path file) { return {Kind::File, {}, std::move(file)}; }
};

// What becomes of one output stream (standard output or standard error). Both streams are
// drained together by one thread, so a child that fills one pipe never blocks on it while the
// other is being read.
struct Output {
  // Called for every line, on the drain thread, in order: the text without its line feed and
  // without one carriage return before it, invalid UTF-8 replaced by U+FFFD. A last line
  // without a line feed is delivered at the end of the stream; a line longer than `max_line`
  // bytes arrives in pieces of that size.
  std::function<void(std::string_view line)> on_line{};
  // The last `tail_bytes` bytes of the stream are kept and handed back by `Child::wait`.
  std::size_t tail_bytes = 0;

  static constexpr std::size_t max_line = 1 << 20;

  // Neither lines nor tail: the stream goes to the null device and costs nothing.
  static Output discarded() { return {}; }
  static Output lines(std::function<void(std::string_view)> on_line) { return {std::move(on_line), 0}; }
  static Output tail(std::size_t bytes) { return {{}, bytes}; }

  bool is_discarded() const { return !on_line && tail_bytes == 0; }
};

struct Command {
  std::filesystem::path program{};
  std::vector<std::string> arguments{};  // after the program itself, which is argument zero
  Environment environment{};
  std::optional<std::filesystem::path> directory{};  // the launcher's own when absent
  Input input = Input::empty();
  Output out = Output::discarded();
  Output err = Output::discarded();
  // How long `Child::wait` keeps reading after the program ended, for output that a program it
  // started still holds open. Past it, what already waits in the pipes is still delivered and
  // anything written later is dropped.
  std::chrono::milliseconds drain_grace{1000};
  // Called on the drain thread after each round of reads has handed its lines to `on_line`, and
  // once more after the last lines: a consumer that gathers lines passes them on there, a burst
  // at a time.
  std::function<void()> on_gathered{};
  // Room in each output pipe, in bytes, for a chatty program that writes much between two of the
  // drain's reads (0: the system's own size). The system counts a pipe's room against the
  // user's share of pipe memory whether it is used or not, so only such a program asks.
  int output_pipe_size = 0;
};

}  // namespace tervane_core::process
