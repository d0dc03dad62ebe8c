#include "tervane_core/launching/process.hpp"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "tervane_core/platform/environment.hpp"
#include "tervane_core/process/child.hpp"

namespace tervane_core::launching {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ProcessError::message() const {
  if (kind_ == Kind::EmptyCommandLine) return "empty command line";
  return fmt::format("could not start {}: {}", program_, reason_);
}

namespace {

// How long the readers may go on after the process ended, for output that something it
// started still holds open.
constexpr std::chrono::milliseconds reader_grace{500};

process::Environment merged(const EnvironmentPairs& pairs) {
  auto environment = platform::current_environment();
  for (const auto& [name, value] : pairs) environment.insert_or_assign(name, value);
  return environment;
}

// A bare program name is looked up along the PATH the child will see, as a shell would; the
// child layer itself never searches.
fs::path find_program(const std::string& name, const process::Environment& environment) {
  if (name.find('/') != std::string::npos) return name;
  auto path = platform::variable(environment, "PATH").value_or("/usr/local/bin:/usr/bin:/bin");
  std::string_view rest = path;
  while (true) {
    auto colon = rest.find(':');
    auto folder = rest.substr(0, colon);
    fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return name;  // fails to start with the system's own reason
}

std::optional<std::int32_t> exit_code(const process::ExitStatus& status) {
  if (status.code) return static_cast<std::int32_t>(*status.code);
  return std::nullopt;
}

// Waits until the child ended; when `token` fires first, or `deadline` passes, `on_stop` runs
// once and the group is killed. `on_deadline` is told when the deadline passed.
template <class OnDeadline>
process::Finished wait_until_ended(process::Child& child, const tervane_transfer::CancellationToken& token,
                                   std::optional<Clock::time_point> deadline, OnDeadline on_deadline, bool& stopped) {
  while (true) {
    process::WaitOptions options;
    if (!stopped) options.token = &token;
    if (deadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      options.limit = std::max(left, std::chrono::milliseconds(0));
    }
    auto done = child.wait(options);
    if (done) return *done;
    if (done.error().kind() == process::ProcessError::Kind::Cancelled) {
      stopped = true;  // the group is killed and gone; the next wait reads its status
    } else if (deadline && Clock::now() >= *deadline) {
      deadline.reset();
      on_deadline();
    }
  }
}

}  // namespace

std::expected<GameExit, ProcessError> run_with_environment(std::chrono::nanoseconds grace,
                                                           std::span<const std::string> command, const fs::path& folder,
                                                           const EnvironmentPairs& environment,
                                                           tervane_runtime::Channel<GameEvent>& events,
                                                           const tervane_transfer::CancellationToken& token) {
  if (command.empty()) return std::unexpected(ProcessError::empty_command_line());
  const std::string& program = command.front();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(ProcessError::start(program, ec.message()));

  // Lines are handled on the child's drain thread, which passes on each read's lines together
  // (a chatty game prints thousands a second). They wait until the spawned event is out so it
  // stays the first event.
  std::atomic<bool> spawned_sent{false};
  std::atomic<bool> started{false};
  std::vector<GameEvent> gathered;  // the drain thread's own
  auto pass_on = [&] {
    if (gathered.empty()) return;
    spawned_sent.wait(false);
    const auto count = gathered.size();
    events.send_all(gathered);
    gathered.reserve(count);  // the next read brings about as many; growing to it moves each
  };
  auto mark_started = [&] {
    if (!started.exchange(true)) events.send(GameEvent::Started{});
  };
  auto reader = [&](LogStream stream) {
    return [&, stream](std::string_view line) {
      if (!started.load(std::memory_order_relaxed) && line.find(start_marker) != std::string_view::npos) {
        pass_on();
        spawned_sent.wait(false);
        mark_started();
      }
      gathered.emplace_back(GameEvent::Output{stream, std::string(line)});
    };
  };

  auto variables = merged(environment);
  fs::path found = find_program(program, variables);
  process::Command child_command{
      .program = std::move(found),
      .arguments = {command.begin() + 1, command.end()},
      .environment = std::move(variables),
      .directory = folder,
  };
  child_command.out = process::Output::lines(reader(LogStream::Stdout));
  child_command.err = process::Output::lines(reader(LogStream::Stderr));
  child_command.drain_grace = reader_grace;
  child_command.on_gathered = pass_on;
  // Room for a burst of a chatty game's lines between two of the drain's reads, so it seldom waits
  // on a full pipe.
  child_command.output_pipe_size = 1 << 20;

  auto child = process::spawn(std::move(child_command));
  if (!child) {
    spawned_sent = true;
    spawned_sent.notify_all();
    return std::unexpected(ProcessError::start(program, child.error().code().message()));
  }
  const auto start = Clock::now();
  events.send(GameEvent::Spawned{static_cast<std::uint32_t>(child->id())});
  spawned_sent = true;
  spawned_sent.notify_all();

  bool stopped = false;
  std::optional<Clock::time_point> deadline = start + grace;
  auto finished = wait_until_ended(*child, token, deadline, mark_started, stopped);
  const auto running = Clock::now() - start;
  GameExit exit{exit_code(finished.status), running, stopped, started.load()};
  events.send(GameEvent::Exited{exit.code, exit.running, exit.stopped});
  return exit;
}

std::expected<HookOutcome, ProcessError> run_hook(std::string_view command, const fs::path& folder,
                                                  const EnvironmentPairs& environment,
                                                  std::optional<std::chrono::nanoseconds> limit,
                                                  const tervane_transfer::CancellationToken& token) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(ProcessError::start(std::string(command), ec.message()));

  std::mutex lines_mutex;
  HookOutcome outcome;  // lines guarded by lines_mutex until the child is done
  auto reader = [&](LogStream stream) {
    return [&, stream](std::string_view line) {
      std::lock_guard lock(lines_mutex);
      outcome.lines.emplace_back(stream, std::string(line));
    };
  };
  process::Command child_command{
      .program = "/bin/sh",
      .arguments = {"-c", std::string(command)},
      .environment = merged(environment),
      .directory = folder,
  };
  child_command.out = process::Output::lines(reader(LogStream::Stdout));
  child_command.err = process::Output::lines(reader(LogStream::Stderr));
  child_command.drain_grace = reader_grace;

  auto child = process::spawn(std::move(child_command));
  if (!child) return std::unexpected(ProcessError::start(std::string(command), child.error().code().message()));

  std::optional<Clock::time_point> deadline;
  if (limit) deadline = Clock::now() + *limit;
  bool stopped = false;
  auto finished = wait_until_ended(
      *child, token, deadline,
      [&] {
        stopped = true;
        child->kill();
      },
      stopped);
  std::lock_guard lock(lines_mutex);
  outcome.code = exit_code(finished.status);
  outcome.stopped = stopped;
  return outcome;
}

}  // namespace tervane_core::launching
