#include "tervane_core/process/child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <sys/wait.h>

#include "tervane_core/display.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::process {

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// One owned descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

// Both ends close-on-exec; the child gets its end through dup2, which clears the flag on the copy.
std::expected<Pipe, std::error_code> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(last_error());
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

// Where the system refuses the size, the pipe keeps its own.
void widen([[maybe_unused]] int pipe_end, [[maybe_unused]] int size) {
#ifdef F_SETPIPE_SZ
  if (size > 0) ::fcntl(pipe_end, F_SETPIPE_SZ, size);
#endif
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

std::expected<Fd, std::error_code> open_fd(const char* path, int flags) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(last_error());
  return Fd(fd);
}

// Where one output stream's bytes go: lines to the callback, the tail into a bounded buffer.
class Sink {
 public:
  explicit Sink(Output output) : output_(std::move(output)) {}

  void feed(std::string_view bytes) {
    if (output_.tail_bytes > 0) {
      tail_.append(bytes);
      // Trimmed in batches so a stream of small reads costs amortised constant time.
      if (tail_.size() > 2 * output_.tail_bytes) tail_.erase(0, tail_.size() - output_.tail_bytes);
    }
    if (!output_.on_line) return;
    while (!bytes.empty()) {
      auto newline = bytes.find('\n');
      // A line wholly inside this read goes out from the read buffer, with no copy.
      if (line_.empty() && newline < Output::max_line) {
        auto whole = bytes.substr(0, newline);
        if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
        deliver(whole);
        bytes.remove_prefix(newline + 1);
        continue;
      }
      auto piece = bytes.substr(0, newline);
      // The carriage return before the line feed is no part of the line's length.
      const bool ends_in_return = newline != std::string_view::npos && piece.ends_with('\r');
      if (ends_in_return) piece.remove_suffix(1);
      // Only a line longer than `max_line` is cut: one of exactly that length waits for its
      // line feed, or it would be followed by an empty line that was never written.
      while (line_.size() + piece.size() > Output::max_line) {
        auto room = Output::max_line - line_.size();
        line_.append(piece.substr(0, room));
        piece.remove_prefix(room);
        deliver();
      }
      line_.append(piece);
      if (newline == std::string_view::npos) return;
      if (!ends_in_return && !line_.empty() && line_.back() == '\r') line_.pop_back();
      deliver();
      bytes.remove_prefix(newline + 1);
    }
  }

  void finish() {
    if (output_.on_line && !line_.empty()) deliver();
  }

  std::string tail() const {
    std::string_view kept = tail_;
    if (kept.size() > output_.tail_bytes) kept.remove_prefix(kept.size() - output_.tail_bytes);
    // A cut through a character leaves continuation bytes at the front; they carry nothing.
    for (int i = 0; i < 3 && !kept.empty() && (static_cast<unsigned char>(kept.front()) & 0xC0) == 0x80; ++i)
      kept.remove_prefix(1);
    return tervane_text::lossy_utf8(kept);
  }

 private:
  void deliver() {
    deliver(line_);
    line_.clear();
  }
  void deliver(std::string_view line) {
    // Nearly every line is well-formed already: it goes out as it is, with no converted copy.
    if (tervane_text::is_valid_utf8(line)) {
      output_.on_line(line);
    } else {
      output_.on_line(tervane_text::lossy_utf8(line));
    }
  }

  Output output_;
  std::string line_;
  std::string tail_;
};

ExitStatus status_of(const siginfo_t& info) {
  ExitStatus status;
  if (info.si_code == CLD_EXITED)
    status.code = info.si_status;
  else if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
    status.signal = info.si_status;
  return status;
}

}  // namespace

std::string ExitStatus::describe() const {
  if (code) return fmt::format("exit code {}", *code);
  if (signal) return fmt::format("signal {}", *signal);
  return "unknown exit status";
}

// What the drain thread still reads from each stream after it was told to stop.
constexpr std::size_t final_read_limit = 4 << 20;

// A chatty child writes a line at a time, and every write into a pipe that was ever polled wakes
// the pipe's waiters, whether anyone waits or not: that doubled what a write into the pipe cost
// the child. So the drain never polls its streams. It reads them without blocking and, when a
// read was small, sleeps a while to let more gather (a large read means the pipe fills faster
// than that, and it reads on at once). On two processors each of the drain's wake-ups, and those
// of the threads it hands lines to, takes a processor from the child: a pause of 4 ms instead of
// 0.5 ms took a third off the launcher's processor time per line, and a line still reaches the
// screen well within a frame. A child quiet for longer than `quiet_after` is looked at less and
// less often, down to `quiet_pause`; its end, or a stop, wakes the drain at once. A starting game
// is quiet for a while before its first lines, and backing off there slowed the whole start of a
// chatty game.
constexpr auto gather_pause = std::chrono::milliseconds(4);
constexpr auto quiet_after = std::chrono::milliseconds(250);
constexpr auto quiet_pause = std::chrono::milliseconds(20);
constexpr std::size_t small_read = 16 * 1024;

struct Child::State {
  pid_t pid = -1;
  std::filesystem::path program;
  std::chrono::milliseconds drain_grace{0};
  std::function<void()> on_gathered;

  // Read and written by the drain thread only, until `drained` is set.
  Fd out_read, err_read, in_write;
  std::string input;
  Sink out_sink{Output{}}, err_sink{Output{}};

  std::mutex mutex;
  std::condition_variable changed;
  std::condition_variable drain_woken;  // the leader ended or the drain is told to stop
  bool exited = false;   // guarded by mutex: the leader ended (not yet reaped)
  ExitStatus status;     // guarded by mutex, set with `exited`
  bool stop = false;     // guarded by mutex: the drain takes what is left and ends
  bool drained = false;  // guarded by mutex: the drain thread is done with the streams
  bool reaped = false;   // touched by the owner only

  std::thread watcher;
  std::thread drainer;

  // Waits for the leader's end without reaping it, so its pid, and with it the group id, stays
  // reserved until the destructor has killed the group.
  void watch() {
    siginfo_t info{};
    int result;
    do result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    while (result != 0 && errno == EINTR);
    std::lock_guard lock(mutex);
    exited = true;
    if (result == 0) status = status_of(info);
    changed.notify_all();
    drain_woken.notify_all();
  }

  void drain() {
    // A child that closes its input early must give us EPIPE, not a SIGPIPE for the launcher.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);

    std::size_t written = 0;
    std::vector<char> buffer(64 * 1024);
    std::vector<char> err_buffer(64 * 1024);
    // What one read took from a stream; the stream is closed at its end or on an error.
    auto take = [](Fd& fd, Sink& sink, std::vector<char>& into) -> std::string_view {
      if (!fd.open()) return {};
      ssize_t n = ::read(fd.get(), into.data(), into.size());
      if (n > 0) return {into.data(), static_cast<std::size_t>(n)};
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        sink.finish();
        fd.reset();
      }
      return {};
    };
    std::chrono::microseconds pause = gather_pause;
    auto last_gathered = std::chrono::steady_clock::now();
    bool ended_seen = false;  // the leader's end woke the drain already
    while (out_read.open() || err_read.open() || in_write.open()) {
      {
        std::lock_guard lock(mutex);
        if (stop) break;
      }
      // Both streams are read before either is handed on, so lines the program wrote to one
      // before the other arrive in that order, as far as two pipes can tell.
      const std::string_view out = take(out_read, out_sink, buffer);
      const std::string_view err = take(err_read, err_sink, err_buffer);
      out_sink.feed(out);
      err_sink.feed(err);
      const std::size_t gathered = out.size() + err.size();
      if (on_gathered) on_gathered();
      bool fed = false;  // the child took some of its input: it may take more at once
      if (in_write.open()) {
        ssize_t n = ::write(in_write.get(), input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if ((n < 0 && errno != EINTR && errno != EAGAIN) || written == input.size()) in_write.reset();
        fed = n > 0 && in_write.open();
      }
      if (gathered > 0) {
        pause = gather_pause;
        last_gathered = std::chrono::steady_clock::now();
      }
      if (gathered >= small_read || fed) continue;
      std::unique_lock lock(mutex);
      // The end wakes the drain once: what the program wrote last is read at once.
      drain_woken.wait_for(lock, pause, [&] { return stop || (exited && !ended_seen); });
      ended_seen = exited;
      if (gathered == 0 && std::chrono::steady_clock::now() - last_gathered >= quiet_after)
        pause = std::min<std::chrono::microseconds>(pause * 2, quiet_pause);
    }
    // Told to stop: what the program wrote before it ended is still in the pipes; take it, but
    // not an endless stream from something it left running.
    for (auto* stream : {&out_read, &err_read}) {
      Sink& sink = stream == &out_read ? out_sink : err_sink;
      for (std::size_t taken = 0; stream->open() && taken < final_read_limit;) {
        ssize_t n = ::read(stream->get(), buffer.data(), buffer.size());
        if (n <= 0) break;
        sink.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        taken += static_cast<std::size_t>(n);
      }
    }
    if (out_read.open()) out_sink.finish();
    if (err_read.open()) err_sink.finish();
    if (on_gathered) on_gathered();
    out_read.reset();
    err_read.reset();
    in_write.reset();
    std::lock_guard lock(mutex);
    drained = true;
    changed.notify_all();
  }

  void kill_group(int signal) const { ::kill(-pid, signal); }

  // The caller holds `mutex`.
  void stop_draining() {
    stop = true;
    drain_woken.notify_all();
  }
};

Child::Child(std::unique_ptr<State> state) : state_(std::move(state)) {}
Child::Child(Child&&) noexcept = default;
Child& Child::operator=(Child&& other) noexcept {
  if (this != &other) {
    Child old(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

Child::~Child() {
  if (!state_) return;
  auto& s = *state_;
  // The leader is not reaped yet, so the group id cannot belong to anyone else.
  s.kill_group(SIGKILL);
  if (s.watcher.joinable()) s.watcher.join();
  if (!s.reaped) {
    while (::waitpid(s.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    s.reaped = true;
  }
  if (s.drainer.joinable()) {
    {
      std::lock_guard lock(s.mutex);
      s.stop_draining();
    }
    s.drainer.join();
  }
}

pid_t Child::id() const { return state_->pid; }

void Child::kill() { state_->kill_group(SIGKILL); }

void Child::signal_group(int signal) { state_->kill_group(signal); }

std::expected<Finished, ProcessError> Child::wait(const WaitOptions& options) {
  auto& s = *state_;
  const auto* token = options.token;
  tervane_runtime::Subscription subscription;
  if (token) {
    subscription = token->on_change([&s] {
      std::lock_guard lock(s.mutex);
      s.changed.notify_all();
    });
  }
  // Declared after the subscription, so it is released before the subscription ends: ending it
  // waits for a running callback, which takes the same mutex.
  std::unique_lock lock(s.mutex);
  auto ended_or_cancelled = [&] { return s.exited || (token && token->is_cancelled()); };
  if (options.limit) {
    if (!s.changed.wait_for(lock, *options.limit, ended_or_cancelled))
      return std::unexpected(ProcessError::timed_out(s.program, *options.limit));
  } else {
    s.changed.wait(lock, ended_or_cancelled);
  }

  const bool cancelled = !s.exited;
  if (cancelled) {
    s.kill_group(SIGKILL);
    s.changed.wait(lock, [&] { return s.exited; });
  }
  if (!s.changed.wait_for(lock, s.drain_grace, [&] { return s.drained; })) {
    s.stop_draining();
    s.changed.wait(lock, [&] { return s.drained; });
  }
  if (cancelled) return std::unexpected(ProcessError::cancelled());
  return Finished{s.status, s.out_sink.tail(), s.err_sink.tail()};
}

std::expected<Child, ProcessError> spawn(Command command) {
  auto fail = [&](std::error_code code) { return std::unexpected(ProcessError::start(command.program, code)); };

  auto state = std::make_unique<Child::State>();
  state->program = command.program;
  state->drain_grace = command.drain_grace;
  state->on_gathered = std::move(command.on_gathered);

  // The child's ends; closed here once the child has its copies.
  Fd child_in, child_out, child_err;
  switch (command.input.kind) {
    case Input::Kind::Empty: {
      auto null = open_fd("/dev/null", O_RDONLY);
      if (!null) return fail(null.error());
      child_in = std::move(*null);
      break;
    }
    case Input::Kind::File: {
      auto file = open_fd(command.input.file.c_str(), O_RDONLY);
      if (!file) return fail(file.error());
      child_in = std::move(*file);
      break;
    }
    case Input::Kind::Bytes: {
      auto pipe = make_pipe();
      if (!pipe) return fail(pipe.error());
      child_in = std::move(pipe->read);
      state->in_write = std::move(pipe->write);
      set_nonblocking(state->in_write.get());
      state->input = std::move(command.input.bytes);
      break;
    }
  }
  auto output = [&](const Output& wanted, Fd& child_end, Fd& our_end) -> std::error_code {
    if (wanted.is_discarded()) {
      auto null = open_fd("/dev/null", O_WRONLY);
      if (!null) return null.error();
      child_end = std::move(*null);
      return {};
    }
    auto pipe = make_pipe();
    if (!pipe) return pipe.error();
    child_end = std::move(pipe->write);
    our_end = std::move(pipe->read);
    set_nonblocking(our_end.get());
    widen(our_end.get(), command.output_pipe_size);
    return {};
  };
  if (auto code = output(command.out, child_out, state->out_read)) return fail(code);
  if (auto code = output(command.err, child_err, state->err_read)) return fail(code);
  state->out_sink = Sink(std::move(command.out));
  state->err_sink = Sink(std::move(command.err));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, child_in.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, child_out.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, child_err.get(), 2);
  if (command.directory) posix_spawn_file_actions_addchdir_np(&actions, command.directory->c_str());
  // Whatever the launcher opened without close-on-exec (or another thread opened while we
  // spawn) stays out of the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);

  std::vector<std::string> arguments;
  arguments.reserve(command.arguments.size() + 1);
  arguments.push_back(command.program.string());
  for (auto& argument : command.arguments) arguments.push_back(std::move(argument));
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  variables.reserve(command.environment.size());
  for (const auto& [name, value] : command.environment) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  envp.reserve(variables.size() + 1);
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  int result = ::posix_spawn(&pid, command.program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) return fail(std::error_code(result, std::system_category()));
  state->pid = pid;

  Child child(std::move(state));
  auto& s = *child.state_;
  try {
    s.watcher = std::thread([&s] { s.watch(); });
    s.drainer = std::thread([&s] { s.drain(); });
  } catch (const std::system_error& error) {
    return fail(error.code());  // the child's destructor kills and reaps what was started
  }
  return child;
}

std::expected<Finished, ProcessError> run(Command command, const WaitOptions& options) {
  auto child = spawn(std::move(command));
  if (!child) return std::unexpected(child.error());
  return child->wait(options);
}

ProcessError ProcessError::start(const std::filesystem::path& program, std::error_code code) {
  return ProcessError(Kind::Start, fmt::format("could not start {}: {}", quoted(display(program)), code.message()),
                      code);
}

ProcessError ProcessError::timed_out(const std::filesystem::path& program, std::chrono::milliseconds limit) {
  return ProcessError(Kind::TimedOut,
                      fmt::format("{} did not finish within {} ms", quoted(display(program)), limit.count()));
}

ProcessError ProcessError::cancelled() { return ProcessError(Kind::Cancelled, "operation was cancelled"); }

}  // namespace tervane_core::process
