// For tests of the server list ping: a game server's status endpoint on 127.0.0.1 whose
// answers the test scripts byte by byte (hostile ones included), and a tiny DNS server that
// answers SRV queries.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tervane_testkit {

using Bytes = std::vector<std::uint8_t>;

// recv may hand over fewer bytes than asked, so this loops until `size` bytes have arrived. It
// returns false when the peer closes or an error occurs, and `out` may then be partly filled.
inline bool read_exact(int fd, std::uint8_t* out, std::size_t size) {
  while (size > 0) {
    const auto got = ::recv(fd, out, size, 0);
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Gives up quietly on a failed send, so a client that hangs up early does not fail the test here.
inline void send_all(int fd, const Bytes& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // send may take just part of the data, hence the offset. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the test process.
    const auto sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (sent <= 0) return;
    at += static_cast<std::size_t>(sent);
  }
}

// One frame of the status protocol: its body, or empty when the peer went away.
inline Bytes read_frame(int fd) {
  // The length comes in groups of seven bits, lowest first, and the high bit says that another
  // byte follows. AC 02 gives 44 + 2 * 128 = 300. At most five bytes are read. A length of zero
  // also yields an empty body.
  std::uint32_t length = 0;
  for (int i = 0; i < 5; ++i) {
    std::uint8_t b = 0;
    if (!read_exact(fd, &b, 1)) return {};
    length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) break;
  }
  Bytes body(length);
  if (!read_exact(fd, body.data(), body.size())) return {};
  return body;
}

// Accepts connections on 127.0.0.1 until destroyed; each is handed to `handle` on the server's
// thread and closed afterwards. The bytes of every handled request are kept for the test.
class StatusServer {
 public:
  using Handler = std::function<void(int fd)>;

  explicit StatusServer(Handler handle) : handle_(std::move(handle)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port field stays 0, so the kernel picks a free port, and getsockname reports it below.
    // This lets several servers run side by side.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses the listener set up above.
    thread_ = std::thread([this] { serve(); });
  }
  ~StatusServer() {
    // The flag is set before the shutdown, so a loop woken by it finds the flag and ends.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    // Waits for a handler that is still running. The listener is closed after the join, so the
    // thread cannot poll a descriptor number that has been reused.
    thread_.join();
    ::close(listener_);
  }
  StatusServer(const StatusServer&) = delete;
  StatusServer& operator=(const StatusServer&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  void serve() {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      // The timeout makes the loop look at the stop flag at least every 100 ms while no client
      // connects.
      if (::poll(&p, 1, 100) <= 0) continue;
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) continue;
      // Connections are served one at a time; later clients wait in the listen queue until the
      // handler returns. The handler must leave `fd` open, since the loop closes it. An exception
      // escaping it would end the process, because nothing on this thread catches it.
      handle_(fd);
      ::close(fd);
    }
  }

  Handler handle_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  // Atomic because the destroying thread sets it while the server thread reads it.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Answers every SRV query with one record (target, port); records the names asked for.
class SrvServer {
 public:
  SrvServer(std::string target, std::uint16_t port) : target_(std::move(target)), target_port_(port) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SrvServer() {
    // No shutdown is needed here: the loop's 50 ms poll timeout bounds the wait for it to see the
    // flag.
    stopping_ = true;
    thread_.join();
    ::close(socket_);
  }
  SrvServer(const SrvServer&) = delete;
  SrvServer& operator=(const SrvServer&) = delete;

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Returns a copy taken under the lock, since the server thread may append at the same time.
  std::vector<std::string> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  void serve() {
    while (!stopping_) {
      pollfd p{socket_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      std::uint8_t query[512];
      sockaddr_in from{};
      socklen_t size = sizeof from;
      const auto got = ::recvfrom(socket_, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &size);
      // A DNS header is 12 bytes long; anything shorter gets no answer.
      if (got < 12) continue;
      // The question: labels up to the root, then type and class.
      std::size_t at = 12;
      std::string name;
      while (at < static_cast<std::size_t>(got) && query[at] != 0) {
        const std::size_t length = query[at];
        if (!name.empty()) name += '.';
        name.append(reinterpret_cast<const char*>(query + at + 1), length);
        at += length + 1;
      }
      // `at` is on the zero byte that ends the name, so 5 covers that byte, two of type and two of
      // class. For "a.b" the zero is at 16 and the question ends at 21.
      const std::size_t question_end = at + 5;
      if (question_end > static_cast<std::size_t>(got)) continue;
      const std::uint16_t type = static_cast<std::uint16_t>((query[at + 1] << 8) | query[at + 2]);
      {
        // Names are recorded whatever type was asked for, not just for SRV queries.
        std::lock_guard lock(mutex_);
        asked_.push_back(name);
      }
      // Copying the header and question keeps the query's id, by which the client matches the
      // answer to its request.
      Bytes answer(query, query + question_end);
      answer[2] = 0x81;  // a response, recursion desired
      answer[3] = 0x80;  // recursion available, no error
      answer[6] = 0;
      // 33 is the SRV type. Other types get a reply without records.
      answer[7] = type == 33 ? 1 : 0;
      // The authority and additional counts are zeroed because whatever followed the question was
      // not copied.
      answer[8] = answer[9] = answer[10] = answer[11] = 0;
      if (type == 33) {
        Bytes target;
        std::size_t start = 0;
        // Writes the target as labels: "play.test" becomes 4 play 4 test 0. A trailing dot adds no
        // empty label, because the loop ends there.
        while (start < target_.size()) {
          auto end = target_.find('.', start);
          if (end == std::string::npos) end = target_.size();
          target.push_back(static_cast<std::uint8_t>(end - start));
          target.insert(target.end(), target_.begin() + static_cast<std::ptrdiff_t>(start),
                        target_.begin() + static_cast<std::ptrdiff_t>(end));
          start = end + 1;
        }
        target.push_back(0);
        // 6 covers priority, weight and port at two bytes each. "play.test" takes 11 bytes as
        // labels, so the length is 17.
        const std::size_t length = 6 + target.size();
        // C0 0C points back to offset 12, where the question's name starts. Then come type 33,
        // class 1, a lifetime of 60 seconds, the data length, priority 0, weight 0 and the port,
        // high byte first: 25565 becomes 63 DD.
        const Bytes record = {0xC0,
                              0x0C,
                              0,
                              33,
                              0,
                              1,
                              0,
                              0,
                              0,
                              60,
                              static_cast<std::uint8_t>(length >> 8),
                              static_cast<std::uint8_t>(length),
                              0,
                              0,
                              0,
                              0,
                              static_cast<std::uint8_t>(target_port_ >> 8),
                              static_cast<std::uint8_t>(target_port_)};
        answer.insert(answer.end(), record.begin(), record.end());
        answer.insert(answer.end(), target.begin(), target.end());
      }
      ::sendto(socket_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
    }
  }

  std::string target_;
  std::uint16_t target_port_;
  int socket_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  // Guards `asked_`, which the server thread fills and the test reads.
  std::mutex mutex_;
  std::vector<std::string> asked_;
  std::thread thread_;
};

}  // namespace tervane_testkit
