/*
 * Shows plug-ins' activities in the user's running Discord client over its local socket, with one
 * worker thread per plug-in. Native::update() stores the wanted activity, raises a version and
 * writes an eventfd; run() copies the value with its version, connects, publishes it and then
 * reads frames until the version moves on. Socket waits also poll the eventfd, so a change or the
 * end of the service cuts them short. Only the latest value counts, so quick updates may skip
 * values in between. The destructor closes, wakes and joins the workers.
 */
#include "tervane_core/plugins/native.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "tervane_json/json.hpp"
#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_core::plugins {

using tervane_plugin_api::launch::DiscordActivity;
using tervane_plugin_api::plugin::PluginError;
using Clock = std::chrono::steady_clock;

namespace discord {
namespace {

// Shared by the workers of all plug-ins. Relaxed order is enough because the numbers only have to
// differ, not order other memory.
std::atomic<std::uint64_t> next_nonce{1};

}  // namespace

// The order is the search order, with /tmp last. Each base gives three folders, so XDG_RUNTIME_DIR
// alone yields six with /tmp. Repeats are kept; if TMPDIR is also /tmp, its folders are simply
// looked at twice.
std::vector<std::filesystem::path> socket_folders(const Environment& environment) {
  std::vector<std::filesystem::path> bases;
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"})
    if (auto value = environment(name)) bases.emplace_back(*value);
  bases.emplace_back("/tmp");
  std::vector<std::filesystem::path> folders;
  for (const auto& base : bases) {
    folders.push_back(base);
    folders.push_back(base / "app/com.discordapp.Discord");
    folders.push_back(base / "snap.discord");
  }
  return folders;
}

// A null activity sends an explicit JSON null, which takes the presence down. Each call uses up a
// new nonce, so a caller that wants to match the reply must keep the value returned here.
tervane_json::Value command(const DiscordActivity* activity) {
  tervane_json::Value args = tervane_json::Value::object();
  args.set("pid", static_cast<std::int64_t>(::getpid()));
  if (activity == nullptr) {
    args.set("activity", nullptr);
  } else {
    tervane_json::Value shown = tervane_json::Value::object();
    shown.set("type", 0);
    if (activity->details) shown.set("details", *activity->details);
    if (activity->state) shown.set("state", *activity->state);
    args.set("activity", std::move(shown));
  }
  tervane_json::Value out = tervane_json::Value::object();
  out.set("cmd", "SET_ACTIVITY");
  out.set("args", std::move(args));
  out.set("nonce", std::to_string(next_nonce.fetch_add(1, std::memory_order_relaxed)));
  return out;
}

// Returns the reason for a refusal, or nothing if the activity may be sent. The id must be plain
// digits that fit 64 bits and are not zero: "42" passes, while "+42", "0" and
// "18446744073709551616" (2 to the 64th) are refused.
std::optional<std::string> validate(const DiscordActivity& activity) {
  const auto& id = activity.application_id;
  std::uint64_t number = 0;
  const bool digits = !id.empty() && std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; });
  const auto parsed = std::from_chars(id.data(), id.data() + id.size(), number);
  if (!digits || parsed.ec != std::errc() || parsed.ptr != id.data() + id.size() || number == 0)
    return "invalid Discord application id";
  const auto fits = [](const std::optional<std::string>& text) {
    // The limit is in bytes, not characters, and a missing text is fine.
    return !text || (text->size() <= text_limit && text->find('\0') == std::string::npos);
  };
  if (!fits(activity.details) || !fits(activity.state)) return "invalid Discord activity text";
  return std::nullopt;
}

}  // namespace discord

// The worker's channel: the latest wanted activity with a version, and an eventfd that wakes
// the worker out of any socket wait when the value changes or the service goes away.
struct Native::Worker {
  tervane_runtime::Mutex mutex;
  std::optional<DiscordActivity> value TERVANE_GUARDED_BY(mutex);
  // Goes up on each update, even one with an equal value, so sending the same activity again
  // publishes it again.
  std::uint64_t version TERVANE_GUARDED_BY(mutex) = 0;
  bool closed TERVANE_GUARDED_BY(mutex) = false;
  // Created before the thread starts and closed only after it is joined, so the worker uses it
  // without the mutex.
  int wake = -1;
  std::thread thread;

  // Call this after changing the fields, never before, or the worker may wake, see nothing new and
  // sleep on. Several posts before the worker reads add up to a single wake-up.
  void post() const {
    const std::uint64_t one = 1;
    (void)!::write(wake, &one, sizeof one);
  }
};

namespace {

using Worker = Native::Worker;

// Changed means that a newer version exists or the service is closing. Failed covers a passed
// deadline, a socket error and a refusal by the client alike.
enum class Step { Ok, Changed, Failed };

// Sole owner of a descriptor. Moving leaves -1 behind, so it is closed exactly once; declaring the
// moves also rules out copies.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Fd() { reset(); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Whether the value changed (or the service went away) since `seen`; drains the wake-up.
bool changed(Worker& worker, std::uint64_t seen) {
  // The drain must come before the version is read. An update that lands after the drain leaves
  // the eventfd readable again; in the opposite order its wake-up could be swallowed while the old
  // version is reported.
  std::uint64_t count = 0;
  (void)!::read(worker.wake, &count, sizeof count);
  tervane_runtime::MutexLock lock(worker.mutex);
  return worker.closed || worker.version != seen;
}

// Waits until `fd` is ready for `events`, the value changes, or the deadline passes (none: no
// deadline; a negative fd waits for a change only).
Step wait_for(Worker& worker, std::uint64_t seen, int fd, short events, std::optional<Clock::time_point> deadline) {
  for (;;) {
    int timeout = -1;
    if (deadline) {
      // Rounded up, so 0.4 ms left gives a timeout of 1 and not 0, which would spin until the
      // deadline.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return Step::Failed;
      // The cap keeps the value within an int; a later deadline is reached by going round the loop
      // again.
      timeout = static_cast<int>(std::min<long long>(left, 60'000));
    }
    std::array<pollfd, 2> fds{pollfd{worker.wake, POLLIN, 0}, pollfd{fd, events, 0}};
    const int ready = ::poll(fds.data(), fd >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR) return Step::Failed;
    if (ready <= 0) continue;
    // Counts a hang-up or error as ready too; the next send or receive then reports it.
    const bool fd_ready = fd >= 0 && fds[1].revents != 0;
    // Within a bounded attempt, bytes already there are taken first, so an answer that has
    // arrived finishes the publish; while connected a change is never starved by a chatty client.
    if (deadline && fd_ready) return Step::Ok;
    // A wake-up left over from a version already taken is drained here and the wait goes on.
    if ((fds[0].revents & POLLIN) && changed(worker, seen)) return Step::Changed;
    if (fd_ready) return Step::Ok;
  }
}

Step write_all(Worker& worker, std::uint64_t seen, int fd, std::string_view bytes,
               std::optional<Clock::time_point> deadline) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed socket into an error; otherwise SIGPIPE would by
    // default end the whole process.
    const auto written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return Step::Failed;
    // Changed can come back with a frame half sent, so the stream is no longer usable for another
    // frame. run() drops the connection in that case.
    if (auto step = wait_for(worker, seen, fd, POLLOUT, deadline); step != Step::Ok) return step;
  }
  return Step::Ok;
}

Step read_exact(Worker& worker, std::uint64_t seen, int fd, char* out, std::size_t size,
                std::optional<Clock::time_point> deadline) {
  while (size > 0) {
    const auto got = ::recv(fd, out, size, MSG_DONTWAIT);
    if (got > 0) {
      out += got;
      size -= static_cast<std::size_t>(got);
      continue;
    }
    if (got == 0) return Step::Failed;  // the client closed the socket
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Step::Failed;
    // As with writing, a change can leave a frame half read. After that run() sends at most one
    // last frame and reads no more from this connection.
    if (auto step = wait_for(worker, seen, fd, POLLIN, deadline); step != Step::Ok) return step;
  }
  return Step::Ok;
}

Step send_frame(Worker& worker, std::uint64_t seen, int fd, std::uint32_t opcode, std::string_view payload,
                std::optional<Clock::time_point> deadline) {
  // The header is two little-endian 32-bit numbers, opcode then payload length. Opcode 1 with 300
  // bytes gives 01 00 00 00 2C 01 00 00.
  std::string frame(8, '\0');
  const auto length = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) {
    frame[i] = static_cast<char>((opcode >> (8 * i)) & 0xFF);
    frame[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  }
  frame += payload;
  return write_all(worker, seen, fd, frame, deadline);
}

// One frame of opcode 1, answering pings on the way.
Step receive(Worker& worker, std::uint64_t seen, int fd, std::optional<Clock::time_point> deadline,
             tervane_json::Value& out) {
  for (;;) {
    std::array<unsigned char, 8> header{};
    if (auto step = read_exact(worker, seen, fd, reinterpret_cast<char*>(header.data()), 8, deadline); step != Step::Ok)
      return step;
    std::uint32_t opcode = 0, length = 0;
    // Goes from the highest byte down, the reverse of send_frame(): 2C 01 00 00 becomes 1, then 1
    // * 256 + 44 = 300.
    for (int i = 3; i >= 0; --i) {
      opcode = (opcode << 8) | header[i];
      length = (length << 8) | header[4 + i];
    }
    // Checked before the buffer is made, so the client's number cannot ask for up to 4 GiB of
    // memory.
    if (length > discord::largest_payload) return Step::Failed;  // "Discord frame too large"
    std::string payload(length, '\0');
    if (auto step = read_exact(worker, seen, fd, payload.data(), length, deadline); step != Step::Ok) return step;
    if (opcode == discord::Ping) {
      if (auto step = send_frame(worker, seen, fd, discord::Pong, payload, deadline); step != Step::Ok) return step;
      continue;
    }
    if (opcode != discord::Frame) return Step::Failed;  // "Discord closed the connection"
    auto parsed = tervane_json::parse(payload);
    if (!parsed) return Step::Failed;
    out = std::move(*parsed);
    return Step::Ok;
  }
}

// A missing key gives the same default value whatever the key, so callers can compare without
// checking first.
tervane_json::Value member(const tervane_json::Value& value, std::string_view key) {
  auto found = value.find(key);
  return found ? found->to_value() : tervane_json::Value();
}

// A socket of the current user whose peer also runs as the current user, or nothing.
Fd connect_to(const std::filesystem::path& path) {
  struct stat info {};
  // lstat does not follow a link in the last part of the path, so a symlink to a socket is
  // refused.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) return Fd();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const auto& text = path.native();
  // The name must leave room for its terminating zero, which the copy below includes; a longer
  // path is skipped, not shortened.
  if (text.size() >= sizeof address.sun_path) return Fd();
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  // Non-blocking: a client that never accepts (its queue full) gives EAGAIN at once instead of
  // holding the worker in connect() past its attempt time and the service's end.
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) return Fd();
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return Fd();
  // The file may have been swapped since the look above: the peer's own credentials decide.
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) return Fd();
  return fd;
}

// Tries ten names per folder and returns the first that connects. If that client then refuses the
// handshake, run() does not go on to the next one.
Fd find_client(const discord::Environment& environment) {
  for (const auto& folder : discord::socket_folders(environment)) {
    for (int i = 0; i <= 9; ++i) {
      if (auto fd = connect_to(folder / ("discord-ipc-" + std::to_string(i)))) return fd;
    }
  }
  return Fd();
}

// Two exchanges in strict order: the handshake must be answered by READY before the activity is
// sent, and the second reply must repeat the command and the nonce of this request. One deadline
// covers both.
Step publish(Worker& worker, std::uint64_t seen, int fd, const DiscordActivity& activity, Clock::time_point deadline) {
  tervane_json::Value hello = tervane_json::Value::object();
  hello.set("v", 1);
  hello.set("client_id", activity.application_id);
  if (auto step = send_frame(worker, seen, fd, discord::Handshake, hello.dump(), deadline); step != Step::Ok)
    return step;
  tervane_json::Value reply;
  if (auto step = receive(worker, seen, fd, deadline, reply); step != Step::Ok) return step;
  if (member(reply, "evt") != tervane_json::Value("READY")) return Step::Failed;  // "Discord handshake refused"
  const auto request = discord::command(&activity);
  if (auto step = send_frame(worker, seen, fd, discord::Frame, request.dump(), deadline); step != Step::Ok) return step;
  if (auto step = receive(worker, seen, fd, deadline, reply); step != Step::Ok) return step;
  const bool accepted = member(reply, "evt") != tervane_json::Value("ERROR") &&
                        member(reply, "cmd") == tervane_json::Value("SET_ACTIVITY") &&
                        member(reply, "nonce") == member(request, "nonce");
  return accepted ? Step::Ok : Step::Failed;  // "Discord activity refused"
}

// Body of a worker thread. Its own shared pointer keeps the worker alive while it runs, and each
// pass starts from the latest value with no connection.
void run(std::shared_ptr<Worker> worker, discord::Environment environment) {
  for (;;) {
    std::optional<DiscordActivity> value;
    std::uint64_t seen = 0;
    {
      tervane_runtime::MutexLock lock(worker->mutex);
      if (worker->closed) return;
      // Value and version are copied under one lock so that they belong together. If an update
      // follows, its version differs from seen and cuts the publish short.
      value = worker->value;
      seen = worker->version;
    }
    Fd connection;
    if (value) {
      const auto deadline = Clock::now() + discord::attempt_time;
      connection = find_client(environment);
      const Step step = connection ? publish(*worker, seen, connection.get(), *value, deadline) : Step::Failed;
      if (step == Step::Changed) continue;  // a newer value goes out on a fresh connection
      if (step != Step::Ok) connection.reset();
    }
    if (connection) {
      // Connected: frames from the client are read and ignored until the value changes.
      Step got = Step::Ok;
      while (got == Step::Ok) {
        tervane_json::Value ignored;
        got = receive(*worker, seen, connection.get(), std::nullopt, ignored);
      }
      if (got == Step::Changed) {
        // Take the presence down before closing; its outcome does not matter.
        std::uint64_t now_seen = 0;
        {
          tervane_runtime::MutexLock lock(worker->mutex);
          // The newer version is used so that the change which ended the reading does not also
          // interrupt this frame; a further update or closing still can.
          now_seen = worker->version;
        }
        (void)send_frame(*worker, now_seen, connection.get(), discord::Frame, discord::command(nullptr).dump(),
                         Clock::now() + discord::attempt_time);
        // Leaving the pass closes the connection. The next pass connects again for a new value,
        // waits if there is none, or returns if the service is closing.
        continue;
      }
    }
    // Unconnected: a failed publish is retried only when the value changes again.
    if (wait_for(*worker, seen, -1, 0, std::nullopt) != Step::Changed) return;
  }
}

}  // namespace

Native::Native(discord::Environment environment) : environment_(std::move(environment)) {
  // The function is copied into each worker and called on its thread, so one passed in must allow
  // calls from several threads at once.
  if (!environment_) {
    environment_ = [](const char* name) -> std::optional<std::string> {
      const char* value = std::getenv(name);
      return value ? std::optional<std::string>(value) : std::nullopt;
    };
  }
}

Native::~Native() {
  std::map<std::string, std::shared_ptr<Worker>, std::less<>> workers;
  {
    tervane_runtime::MutexLock lock(mutex_);
    // Taken out under the lock so that the joins below run without holding mutex_.
    workers.swap(workers_);
  }
  // All workers are told to stop before the first join, so their last frames go out side by side
  // and the waits do not add up.
  for (auto& [id, worker] : workers) {
    {
      tervane_runtime::MutexLock lock(worker->mutex);
      worker->closed = true;
    }
    worker->post();
  }
  for (auto& [id, worker] : workers) {
    if (worker->thread.joinable()) worker->thread.join();
    ::close(worker->wake);
  }
}

tervane_plugin_api::plugin::PluginResult<> Native::update(std::string_view plugin, const DiscordActivity* activity) {
  if (activity != nullptr) {
    // Checked before anything is touched, so a refused activity leaves the previous one showing.
    if (auto refused = discord::validate(*activity)) return std::unexpected(PluginError::invalid(std::move(*refused)));
  }
  // Lock order is mutex_ first, then a worker's mutex, here and in activity(). The worker threads
  // take only their own.
  tervane_runtime::MutexLock lock(mutex_);
  if (auto found = workers_.find(plugin); found != workers_.end()) {
    auto& worker = *found->second;
    {
      tervane_runtime::MutexLock value_lock(worker.mutex);
      worker.value = activity ? std::optional<DiscordActivity>(*activity) : std::nullopt;
      ++worker.version;
    }
    worker.post();
    return {};
  }
  // Clearing a plug-in that never showed anything must not start a thread. Once started, a worker
  // stays, idle after a clear, until the destructor.
  if (activity == nullptr) return {};
  auto worker = std::make_shared<Worker>();
  {
    // No other thread sees the worker yet; the lock is for the analysis, and costs nothing.
    tervane_runtime::MutexLock value_lock(worker->mutex);
    worker->value = *activity;
  }
  // Non-blocking, because changed() reads it even when nothing was posted. It must exist before
  // the thread starts, and no first post is needed since run() begins by reading the value.
  worker->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (worker->wake < 0) return std::unexpected(PluginError::unavailable("Discord worker could not start"));
  try {
    worker->thread = std::thread(run, worker, environment_);
  } catch (const std::system_error&) {
    ::close(worker->wake);
    // The worker is not in the map yet, so a failed start leaves nothing behind and a later update
    // tries again.
    return std::unexpected(PluginError::unavailable("Discord worker could not start"));
  }
  workers_.emplace(std::string(plugin), std::move(worker));
  return {};
}

// The result can be dropped: with a null activity update() skips validation and starts no worker,
// so it has no failure to return.
void Native::clear(std::string_view plugin) { (void)update(plugin, nullptr); }

// Tells what the plug-in last asked for, not whether Discord shows it. A plug-in without a worker
// and one that was cleared both give nothing.
std::optional<DiscordActivity> Native::activity(std::string_view plugin) const {
  tervane_runtime::MutexLock lock(mutex_);
  auto found = workers_.find(plugin);
  if (found == workers_.end()) return std::nullopt;
  tervane_runtime::MutexLock value_lock(found->second->mutex);
  return found->second->value;
}

}  // namespace tervane_core::plugins
