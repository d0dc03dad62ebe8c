#include "tervane_testkit/fake_discord.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>

#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"

namespace tervane_testkit {
namespace {

// Waits for `fd` or the stop pipe; false when stopping.
bool readable(int fd, int stop) {
  std::array<pollfd, 2> fds{pollfd{fd, POLLIN, 0}, pollfd{stop, POLLIN, 0}};
  while (::poll(fds.data(), 2, -1) < 0) {
  }
  return (fds[1].revents & POLLIN) == 0;
}

bool read_exact(int fd, int stop, char* out, std::size_t size) {
  while (size > 0) {
    if (!readable(fd, stop)) return false;
    const auto got = ::recv(fd, out, size, 0);
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

void send_frame(int fd, std::uint32_t opcode, const std::string& payload) {
  std::string frame(8, '\0');
  const auto length = static_cast<std::uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) {
    frame[i] = static_cast<char>((opcode >> (8 * i)) & 0xFF);
    frame[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  }
  frame += payload;
  (void)!::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
}

}  // namespace

FakeDiscord::FakeDiscord(std::filesystem::path path, Options options)
    : path_(std::move(path)), options_(std::move(options)) {
  if (::pipe(stop_) != 0) throw std::runtime_error("pipe failed");
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0)
    throw std::runtime_error("cannot listen on " + path_.string());
  thread_ = std::thread([this] { serve(); });
}

FakeDiscord::~FakeDiscord() {
  (void)!::write(stop_[1], "x", 1);
  thread_.join();
  ::close(listener_);
  ::close(stop_[0]);
  ::close(stop_[1]);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void FakeDiscord::serve() {
  int number = 0;
  while (readable(listener_, stop_[0])) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    talk(fd, ++number);
    ::close(fd);
    std::lock_guard lock(mutex_);
    closed_.push_back(number);
    changed_.notify_all();
  }
}

void FakeDiscord::talk(int fd, int number) {
  for (;;) {
    std::array<unsigned char, 8> header{};
    if (!read_exact(fd, stop_[0], reinterpret_cast<char*>(header.data()), 8)) return;
    std::uint32_t opcode = 0, length = 0;
    for (int i = 3; i >= 0; --i) {
      opcode = (opcode << 8) | header[i];
      length = (length << 8) | header[4 + i];
    }
    std::string payload(length, '\0');
    if (!read_exact(fd, stop_[0], payload.data(), length)) return;
    // Answered before it is recorded, so a test that has seen a frame knows its answer is on
    // the way.
    if (opcode == 0) {
      if (!options_.ping_before_ready.empty()) send_frame(fd, 3, options_.ping_before_ready);
      send_frame(fd, 1, R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1}})");
    } else if (opcode == 1) {
      auto request = tervane_json::parse(payload);
      tervane_json::Value reply = tervane_json::Value::object();
      reply.set("cmd", "SET_ACTIVITY");
      reply.set("evt", options_.refuse_activity ? tervane_json::Value("ERROR") : tervane_json::Value());
      if (request) {
        if (auto nonce = request->find("nonce")) reply.set("nonce", nonce->to_value());
      }
      send_frame(fd, 1, reply.dump());
    }
    std::lock_guard lock(mutex_);
    frames_.push_back({number, opcode, payload});
    changed_.notify_all();
  }
}

std::vector<FakeDiscord::Frame> FakeDiscord::wait_for(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return frames_.size() >= count; });
  return frames_;
}

std::vector<FakeDiscord::Frame> FakeDiscord::frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

bool FakeDiscord::closed(int connection) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(10),
                    [&] { return std::ranges::find(closed_, connection) != closed_.end(); });
  return std::ranges::find(closed_, connection) != closed_.end();
}

}  // namespace tervane_testkit
