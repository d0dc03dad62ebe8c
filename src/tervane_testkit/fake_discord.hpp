#pragma once
// A stand-in for the Discord desktop client's local IPC socket: listens on a Unix socket path,
// answers the handshake with READY and each SET_ACTIVITY with an echo of its nonce, and records
// every frame it receives (with the number of the connection it came on).
//
//   tervane_testkit::FakeDiscord discord(dir.path() / "discord-ipc-0");
//   ... publish ...
//   auto frames = discord.wait_for(2);   // handshake, SET_ACTIVITY

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tervane_testkit {

class FakeDiscord {
 public:
  struct Frame {
    int connection = 0;  // 1 for the first accepted connection
    std::uint32_t opcode = 0;
    std::string payload;
  };
  struct Options {
    // Send a ping with this payload before answering the handshake (empty: none).
    std::string ping_before_ready;
    // Answer SET_ACTIVITY with "evt": "ERROR".
    bool refuse_activity = false;
  };

  explicit FakeDiscord(std::filesystem::path path, Options options);
  explicit FakeDiscord(std::filesystem::path path) : FakeDiscord(std::move(path), Options{}) {}
  ~FakeDiscord();
  FakeDiscord(const FakeDiscord&) = delete;
  FakeDiscord& operator=(const FakeDiscord&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The frames received so far, once at least `count` have come (or after `timeout`).
  std::vector<Frame> wait_for(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  std::vector<Frame> frames() const;
  // Whether the connection with this number has been closed by the launcher.
  bool closed(int connection) const;

 private:
  void serve();
  void talk(int fd, int number);

  std::filesystem::path path_;
  Options options_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Frame> frames_;  // guarded by mutex_
  std::vector<int> closed_;    // guarded by mutex_
  std::thread thread_;
};

}  // namespace tervane_testkit
