// Fuzz target of what a Discord client answers on its IPC socket. The target plays the client on
// a socket of its own: the first byte chooses the activity shown, the rest is the byte stream the
// client sends, frames of an 8-byte header (opcode, length, little-endian) and a payload, where
// "${nonce}" in a payload stands for the nonce of the launcher's request. The stream is cut into
// the answer to the handshake, the answer to SET_ACTIVITY and what comes while connected, each
// sent once the launcher has asked for it. The oracle follows every frame the launcher sends:
// well-formed frames only, each ping answered with its own payload, SET_ACTIVITY only after a
// READY, the connection kept only for an accepted activity and cleared before closing, dropped on
// a bad frame, and no hang.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>

#include "tervane_core/plugins/native.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace fuzz_targets {
namespace {

namespace discord = tervane_core::plugins::discord;
using tervane_plugin_api::launch::DiscordActivity;

// Which promise broke, for the report, then the crash that libFuzzer keeps.
[[noreturn]] void fail(const char* promise) {
  std::fprintf(stderr, "discord_ipc_fuzz: %s\n", promise);
  std::abort();
}

constexpr int silence_ms = 5000;  // far longer than the launcher's own attempt

// The listening socket, in a folder of its own, for one input; removed afterwards (the test
// programs and libFuzzer end without running exit handlers).
struct Client {
  std::string folder;
  int listener = -1;

  Client() {
    char pattern[] = "/tmp/tervane-discord-fuzz-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) fail("no scratch folder");
    folder = pattern;
    const std::string path = folder + "/discord-ipc-0";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0)
      fail("no listening socket");
  }
  ~Client() {
    ::close(listener);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
};

struct Frame {
  enum class Kind { Complete, Oversize, Truncated } kind = Kind::Complete;
  std::uint32_t opcode = 0;
  std::string payload;  // Complete: the payload; otherwise the raw bytes from the header on
};

std::uint32_t le32(const char* at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(at[i]);
  return value;
}

std::string header(std::uint32_t opcode, std::uint32_t length) {
  std::string out(8, '\0');
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<char>((opcode >> (8 * i)) & 0xFF);
    out[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  }
  return out;
}

std::vector<Frame> frames_of(std::string_view bytes) {
  std::vector<Frame> frames;
  while (!bytes.empty()) {
    Frame frame;
    if (bytes.size() < 8) {
      frame.kind = Frame::Kind::Truncated;
      frame.payload = std::string(bytes);
      frames.push_back(std::move(frame));
      break;
    }
    frame.opcode = le32(bytes.data());
    const std::uint32_t length = le32(bytes.data() + 4);
    if (length > discord::largest_payload || length > bytes.size() - 8) {
      frame.kind = length > discord::largest_payload ? Frame::Kind::Oversize : Frame::Kind::Truncated;
      frame.payload = std::string(bytes);
      frames.push_back(std::move(frame));
      break;
    }
    frame.payload = std::string(bytes.substr(8, length));
    bytes.remove_prefix(8 + length);
    frames.push_back(std::move(frame));
  }
  return frames;
}

bool is_ping(const Frame& frame) { return frame.kind == Frame::Kind::Complete && frame.opcode == discord::Ping; }

// The frames up to and including the first that is not a ping.
std::vector<Frame> take_answer(std::vector<Frame>& frames) {
  std::size_t end = 0;
  while (end < frames.size() && is_ping(frames[end])) ++end;
  if (end < frames.size()) ++end;
  std::vector<Frame> answer(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(end));
  frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(end));
  return answer;
}

void substitute(std::vector<Frame>& frames, std::string_view nonce) {
  constexpr std::string_view marker = "${nonce}";
  for (auto& frame : frames) {
    if (frame.kind != Frame::Kind::Complete) continue;
    for (auto at = frame.payload.find(marker); at != std::string::npos; at = frame.payload.find(marker, at))
      frame.payload.replace(at, marker.size(), nonce), at += nonce.size();
    if (frame.payload.size() > discord::largest_payload) {
      frame.payload = header(frame.opcode, static_cast<std::uint32_t>(frame.payload.size())) + frame.payload;
      frame.kind = Frame::Kind::Oversize;
    }
  }
}

std::string bytes_of(const std::vector<Frame>& frames) {
  std::string out;
  for (const auto& frame : frames) {
    if (frame.kind == Frame::Kind::Complete)
      out += header(frame.opcode, static_cast<std::uint32_t>(frame.payload.size())) + frame.payload;
    else
      out += frame.payload;
  }
  return out;
}

// The JSON of the last frame of an answer, when the launcher reads it as one.
std::optional<tervane_json::Value> reply_of(const std::vector<Frame>& answer) {
  if (answer.empty() || is_ping(answer.back())) return std::nullopt;
  const auto& last = answer.back();
  if (last.kind != Frame::Kind::Complete || last.opcode != discord::Frame) return std::nullopt;
  auto parsed = tervane_json::parse(last.payload);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

tervane_json::Value member(const tervane_json::Value& value, std::string_view key) {
  auto found = value.find(key);
  return found ? found->to_value() : tervane_json::Value();
}

// The launcher's side of one connection, read and written without blocking each other.
class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) { ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK); }
  ~Connection() { ::close(fd_); }

  void send(std::string_view bytes) { outbox_ += bytes; }
  void finish_sending() { finish_ = true; }
  // Until everything queued has gone out (or the launcher has gone).
  void flush() {
    while (!outbox_.empty() && !closed_) pump();
  }

  // The next frame the launcher sends; none when it closed the connection.
  std::optional<Frame> next() {
    while (true) {
      if (inbox_.size() >= 8) {
        const std::uint32_t length = le32(inbox_.data() + 4);
        if (length > discord::largest_payload + 64) fail("a frame too large from the launcher");
        if (inbox_.size() >= 8 + length) {
          Frame frame{Frame::Kind::Complete, le32(inbox_.data()), inbox_.substr(8, length)};
          inbox_.erase(0, 8 + length);
          return frame;
        }
      }
      if (closed_) {
        if (!inbox_.empty()) fail("a frame cut short by the launcher");
        return std::nullopt;
      }
      pump();
    }
  }

 private:
  void pump() {
    if (outbox_.empty() && finish_ && !shut_) {
      ::shutdown(fd_, SHUT_WR);
      shut_ = true;
    }
    pollfd poll_fd{fd_, static_cast<short>(POLLIN | (outbox_.empty() ? 0 : POLLOUT)), 0};
    const int ready = ::poll(&poll_fd, 1, silence_ms);
    if (ready == 0) fail("the launcher hangs");
    if (ready < 0) return;
    if (!outbox_.empty() && (poll_fd.revents & POLLOUT)) {
      const auto sent = ::send(fd_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL);
      if (sent > 0)
        outbox_.erase(0, static_cast<std::size_t>(sent));
      else if (sent < 0 && errno != EAGAIN && errno != EINTR)
        outbox_.clear();  // the launcher has gone; what it read is what counts
    }
    if (poll_fd.revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[16384];
      const auto got = ::recv(fd_, buffer, sizeof buffer, 0);
      if (got > 0)
        inbox_.append(buffer, static_cast<std::size_t>(got));
      else if (got == 0 || (errno != EAGAIN && errno != EINTR))
        closed_ = true;
    }
  }

  int fd_;
  std::string outbox_, inbox_;
  bool finish_ = false, shut_ = false, closed_ = false;
};

int accept_launcher(const Client& client) {
  pollfd poll_fd{client.listener, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&poll_fd, 1, silence_ms);
  } while (ready < 0 && errno == EINTR);  // libFuzzer's timer rings now and then
  if (ready != 1) fail("the launcher never connected");
  const int fd = ::accept4(client.listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) fail("no connection accepted");
  return fd;
}

// Each ping of `answer` comes back as a pong with its payload.
void expect_pongs(Connection& launcher, const std::vector<Frame>& answer) {
  for (const auto& frame : answer) {
    if (!is_ping(frame)) continue;
    auto pong = launcher.next();
    if (!pong || pong->opcode != discord::Pong || pong->payload != frame.payload)
      fail("a ping not answered with its payload");
  }
}

// The launcher's SET_ACTIVITY, with the activity (none: cleared) it must carry; gives its nonce.
std::string expect_command(Connection& launcher, const DiscordActivity* shown) {
  auto frame = launcher.next();
  if (!frame || frame->opcode != discord::Frame) fail("no SET_ACTIVITY frame");
  auto request = tervane_json::parse(frame->payload);
  if (!request || member(*request, "cmd") != tervane_json::Value("SET_ACTIVITY")) fail("not a SET_ACTIVITY request");
  const auto args = member(*request, "args");
  if (member(args, "pid") != tervane_json::Value(static_cast<std::int64_t>(::getpid()))) fail("another pid");
  tervane_json::Value wanted = nullptr;
  if (shown != nullptr) {
    wanted = tervane_json::Value::object();
    wanted.set("type", 0);
    if (shown->details) wanted.set("details", *shown->details);
    if (shown->state) wanted.set("state", *shown->state);
  }
  if (member(args, "activity") != wanted) fail("another activity");
  const auto nonce = member(*request, "nonce");
  const auto text = nonce.ref().as_string();
  if (!text || text->empty()) fail("no nonce");
  return std::string(*text);
}

// The empty activity the launcher sends before closing.
bool connected_clear(const Frame& frame) {
  if (frame.opcode != discord::Frame) return false;
  auto request = tervane_json::parse(frame.payload);
  return request && member(*request, "cmd") == tervane_json::Value("SET_ACTIVITY") &&
         member(member(*request, "args"), "activity").is_null();
}

void expect_closed(Connection& launcher) {
  if (launcher.next()) fail("the connection kept open");
}

DiscordActivity activity_for(std::uint8_t choice) {
  static const char* const ids[] = {"1318460275926532106", "1", "18446744073709551615", "42"};
  DiscordActivity activity{ids[choice & 3], std::nullopt, std::nullopt};
  if (choice & 4) activity.details = "Pack · Minecraft 1.20.1 · Fabric";
  if (choice & 8) activity.state = (choice & 16) ? "服务器：play.example.org" : "World: \"Home\" \\ 1";
  return activity;
}

}  // namespace

int discord_ipc_fuzz(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const DiscordActivity shown = activity_for(data[0]);
  auto stream = frames_of(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  auto handshake_answer = take_answer(stream);
  auto activity_answer = take_answer(stream);
  auto connected = std::move(stream);

  const Client client;
  const std::string folder = client.folder;
  auto native = std::make_unique<tervane_core::plugins::Native>([folder](const char* name) {
    return std::string_view(name) == "XDG_RUNTIME_DIR" ? std::optional<std::string>(folder) : std::nullopt;
  });
  if (!native->update("tervane.discord", &shown)) fail("a valid activity refused");
  Connection launcher(accept_launcher(client));

  auto hello = launcher.next();
  if (!hello || hello->opcode != discord::Handshake) fail("no handshake");
  tervane_json::Value expected_hello = tervane_json::Value::object();
  expected_hello.set("v", 1);
  expected_hello.set("client_id", shown.application_id);
  if (tervane_json::parse(hello->payload) != expected_hello) fail("another handshake");

  launcher.send(bytes_of(handshake_answer));
  expect_pongs(launcher, handshake_answer);
  const auto ready = reply_of(handshake_answer);
  if (!ready || member(*ready, "evt") != tervane_json::Value("READY")) {
    launcher.finish_sending();
    expect_closed(launcher);
    return 0;
  }

  const std::string nonce = expect_command(launcher, &shown);
  substitute(activity_answer, nonce);
  substitute(connected, nonce);
  launcher.send(bytes_of(activity_answer));
  expect_pongs(launcher, activity_answer);
  const auto answer = reply_of(activity_answer);
  if (!answer || member(*answer, "evt") == tervane_json::Value("ERROR") ||
      member(*answer, "cmd") != tervane_json::Value("SET_ACTIVITY") ||
      member(*answer, "nonce") != tervane_json::Value(std::string_view(nonce))) {
    launcher.finish_sending();
    expect_closed(launcher);
    return 0;
  }
  if (native->activity("tervane.discord") != shown) fail("the activity forgotten");

  // Connected: pings are answered and frames ignored, up to the first bad frame.
  std::size_t bad = 0;
  while (bad < connected.size()) {
    const auto& frame = connected[bad];
    if (frame.kind != Frame::Kind::Complete || (frame.opcode != discord::Ping && frame.opcode != discord::Frame) ||
        (frame.opcode == discord::Frame && !tervane_json::parse(frame.payload)))
      break;
    ++bad;
  }
  const std::vector<Frame> good(connected.begin(), connected.begin() + static_cast<std::ptrdiff_t>(bad));
  const std::vector<Frame> rest(connected.begin() + static_cast<std::ptrdiff_t>(bad), connected.end());
  // Once the launcher answers this, it has read everything before it.
  const std::string sync = R"({"sync":true})";
  launcher.send(bytes_of(good) + header(discord::Ping, static_cast<std::uint32_t>(sync.size())) + sync);
  expect_pongs(launcher, good);
  auto pong = launcher.next();
  if (!pong || pong->opcode != discord::Pong || pong->payload != sync) fail("the sync ping not answered");
  if (!rest.empty()) {
    launcher.send(bytes_of({rest.front()}));
    launcher.flush();
  }

  // Going away takes the presence down first, unless the connection was given up on a bad frame
  // (which the launcher may not have read yet); a frame cut short is still being waited for.
  native.reset();
  if (rest.empty() || rest.front().kind == Frame::Kind::Truncated) {
    (void)expect_command(launcher, nullptr);
  } else if (auto last = launcher.next()) {
    if (!connected_clear(*last)) fail("a bad last frame");
  }
  expect_closed(launcher);
  return 0;
}

}  // namespace fuzz_targets
