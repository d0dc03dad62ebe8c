/*
 * Asks a game server for its status over TCP and turns the answer into a ServerStatus. The caller
 * splits a typed address with parse_address and hands the parts to probe, which finds the real
 * target through DNS, connects, and then runs either the legacy exchange or the VarInt-framed one.
 * Resolver and Connection both work against a single point in time fixed at the start of probe, so
 * a slow step leaves less time for the later ones. Failures travel up as PingError values, while
 * optional parts such as the SRV record, the icon and the round trip just stay empty. The public
 * helpers at the end build and check the wire formats and do no network work themselves.
 */
#include "tervane_core/worlds/multiplayer/ping.hpp"

#include <ares.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "tervane_core/worlds/detail/pictures.hpp"
#include "tervane_io/base64.hpp"
#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::multiplayer {

// Only Io and Unexpected put `detail_` into the text; the other two kinds carry an empty detail
// and have a fixed sentence.
std::string PingError::message() const {
  switch (kind_) {
    case Kind::InvalidAddress: return "the address is not valid";
    case Kind::Timeout: return "the server did not answer in time";
    case Kind::Io: return fmt::format("could not reach the server: {}", detail_);
    case Kind::Unexpected: return fmt::format("unexpected answer from the server: {}", detail_);
  }
  // The switch handles every enumerator, so this only gives the function a return value on the
  // path after it.
  return {};
}

namespace ping {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Any value will do as long as the server echoes it.
constexpr std::int64_t ping_payload = 0x5465'7276'616E'6578;

std::string system_text(int error) { return std::strerror(error); }

// Less than one whole millisecond left counts as 0, which callers treat as expired. The cap of
// 60,000 keeps the value inside the int that poll takes; callers loop, so a longer deadline is
// waited out in slices.
int remaining_ms(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// --- DNS through c-ares, bounded by the probe's deadline ------------------------------------

void init_cares() {
  // The library set-up is global to the process, so call_once lets probes on several threads
  // create resolvers without running it twice.
  static std::once_flag once;
  std::call_once(once, [] { ares_library_init(ARES_LIB_INIT_ALL); });
}

// Owns one c-ares channel. A set-up that fails leaves the channel null instead of throwing, so
// callers have to check ready() before they use channel() or run().
class Resolver {
 public:
  explicit Resolver(const ProbeOptions& options) {
    init_cares();
    if (ares_init(&channel_) != ARES_SUCCESS) {
      channel_ = nullptr;
      return;
    }
    if (!options.dns_servers.empty() &&
        ares_set_servers_ports_csv(channel_, options.dns_servers.c_str()) != ARES_SUCCESS) {
      // A server list that c-ares rejects makes the resolver unusable; it does not fall back to
      // the system's servers. The channel is destroyed here because the destructor skips a null
      // one.
      ares_destroy(channel_);
      channel_ = nullptr;
    }
  }
  ~Resolver() {
    if (channel_ != nullptr) ares_destroy(channel_);
  }
  // A copy would hold the same channel, and the second destructor would destroy it again.
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;

  bool ready() const noexcept { return channel_ != nullptr; }

  // Runs the channel until `done` or `until`; false when time ran out first.
  template <class Done>
  bool run(Clock::time_point until, Done done) {
    while (!done()) {
      ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
      // c-ares picks its own sockets and may change them after each step, so the poll list is
      // rebuilt on every turn of the loop.
      const int mask = ares_getsock(channel_, sockets, ARES_GETSOCK_MAXNUM);
      std::vector<pollfd> polls;
      for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
        short events = 0;
        if (ARES_GETSOCK_READABLE(mask, i)) events |= POLLIN;
        if (ARES_GETSOCK_WRITABLE(mask, i)) events |= POLLOUT;
        if (events != 0) polls.push_back({sockets[i], events, 0});
      }
      // With no socket to watch, this call lets c-ares handle its timeouts, which may finish the
      // query. If it does not, the poll below has an empty list and acts as a plain sleep.
      if (polls.empty()) {
        ares_process_fd(channel_, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
        if (done()) return true;
      }
      int wait = remaining_ms(until);
      if (wait == 0) return false;
      // The time left is split into seconds and microseconds: 2500 ms becomes 2 s and 500,000 us.
      timeval cap{wait / 1000, (wait % 1000) * 1000};
      timeval next{};
      // ares_timeout gives the earlier of our own limit and the moment c-ares next wants to retry.
      // Dividing to milliseconds rounds down, so one is added; otherwise 0.4 ms would become a
      // wait of 0 and the loop would spin.
      if (const timeval* limit = ares_timeout(channel_, &cap, &next)) {
        wait = static_cast<int>(limit->tv_sec * 1000 + limit->tv_usec / 1000) + 1;
      }
      const int ready = ::poll(polls.data(), polls.size(), wait);
      // An interrupted poll is treated like a timeout and tried again; other poll errors end the
      // run as false, the same result as running out of time.
      if (ready < 0 && errno != EINTR) return false;
      // Nothing is ready, so c-ares is called without sockets just to let it resend or give up on
      // queries whose own timeout has passed.
      if (ready <= 0) {
        ares_process_fd(channel_, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
        continue;
      }
      for (const auto& p : polls) {
        if (p.revents == 0) continue;
        // Errors and hang-ups count as readable, because c-ares notices a broken socket when it
        // tries to read from it.
        const bool readable = (p.revents & (POLLIN | POLLERR | POLLHUP)) != 0;
        const bool writable = (p.revents & POLLOUT) != 0;
        ares_process_fd(channel_, readable ? p.fd : ARES_SOCKET_BAD, writable ? p.fd : ARES_SOCKET_BAD);
      }
    }
    return true;
  }

  ares_channel channel() const noexcept { return channel_; }

 private:
  ares_channel channel_ = nullptr;
};

// Filled by on_srv through a raw pointer, so it must outlive the query. `done` with an empty
// `target` means the look-up ended without a usable record.
struct SrvResult {
  bool done = false;
  std::optional<std::pair<std::string, std::uint16_t>> target;
};

void on_srv(void* arg, int status, int, unsigned char* answer, int length) {
  auto* result = static_cast<SrvResult*>(arg);
  // Set before the early returns, since the loop in run() waits for this flag whether the look-up
  // succeeded or not.
  result->done = true;
  if (status != ARES_SUCCESS) return;
  ares_srv_reply* replies = nullptr;
  if (ares_parse_srv_reply(answer, length, &replies) != ARES_SUCCESS || replies == nullptr) return;
  // The first record as it came: no ordering by priority or weight.
  std::string host = replies->host;
  while (host.ends_with('.')) host.pop_back();
  if (!host.empty()) result->target.emplace(std::move(host), replies->port);
  ares_free_data(replies);
}

// The counterpart of SrvResult for address look-ups; `status` keeps the c-ares code so that
// resolve can put its text into the error.
struct AddressResult {
  bool done = false;
  int status = ARES_ENOTFOUND;
  std::vector<sockaddr_storage> addresses;
};

void on_addresses(void* arg, int status, int, ares_addrinfo* info) {
  auto* result = static_cast<AddressResult*>(arg);
  result->done = true;
  result->status = status;
  if (info == nullptr) return;
  for (ares_addrinfo_node* node = info->nodes; node != nullptr; node = node->ai_next) {
    // The list is freed below, so each address is copied out. sockaddr_storage has room for both
    // IPv4 and IPv6, and the minimum keeps the copy inside it.
    sockaddr_storage address{};
    std::memcpy(&address, node->ai_addr, std::min<std::size_t>(node->ai_addrlen, sizeof address));
    result->addresses.push_back(address);
  }
  ares_freeaddrinfo(info);
}

// inet_pton returns 1 only for a well-formed address. An IPv6 literal has to come without
// brackets, which is how parse_address delivers it.
bool is_ip_literal(const std::string& host) {
  in6_addr v6{};
  in_addr v4{};
  return inet_pton(AF_INET, host.c_str(), &v4) == 1 || inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

// The SRV target, or none (no record, a failed or slow look-up): the announced host is used.
std::optional<std::pair<std::string, std::uint16_t>> lookup_srv(Resolver& resolver, const std::string& host,
                                                                Clock::time_point until) {
  if (!resolver.ready()) return std::nullopt;
  SrvResult result;
  const std::string name = fmt::format("{}{}", srv_prefix, host);
  ares_query(resolver.channel(), name.c_str(), ns_c_in, ns_t_srv, on_srv, &result);
  // A missing record must not cost the whole deadline: the look-up gets half of it.
  const auto srv_until = Clock::now() + (until - Clock::now()) / 2;
  if (!resolver.run(srv_until, [&] { return result.done; })) {
    // Cancelling makes c-ares call on_srv for the pending query right now, while `result` still
    // exists. It also leaves the channel free for the address look-up that follows.
    ares_cancel(resolver.channel());
    return std::nullopt;
  }
  return result.target;
}

// Literal addresses are converted directly and need no working resolver; only names go through
// DNS. The port is written into the finished addresses in one place for both routes.
std::expected<std::vector<sockaddr_storage>, PingError> resolve(Resolver& resolver, const std::string& host,
                                                                std::uint16_t port, Clock::time_point until) {
  std::vector<sockaddr_storage> out;
  sockaddr_storage address{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    out.push_back(address);
  } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    out.push_back(address);
  } else {
    if (!resolver.ready()) return std::unexpected(PingError::io("the name resolver is not available"));
    AddressResult result;
    ares_addrinfo_hints hints{};
    // Both IPv4 and IPv6 addresses are wanted; Connection::open tries them in the order they
    // arrive.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    ares_getaddrinfo(resolver.channel(), host.c_str(), nullptr, &hints, on_addresses, &result);
    if (!resolver.run(until, [&] { return result.done; })) return std::unexpected(PingError::timeout());
    if (result.status != ARES_SUCCESS || result.addresses.empty()) {
      return std::unexpected(PingError::io(fmt::format("{}: {}", host, ares_strerror(result.status))));
    }
    out = std::move(result.addresses);
  }
  // The look-up was given no service name, so the ports are still unset here. They are stored in
  // network byte order, as connect expects.
  for (auto& a : out) {
    if (a.ss_family == AF_INET) reinterpret_cast<sockaddr_in*>(&a)->sin_port = htons(port);
    if (a.ss_family == AF_INET6) reinterpret_cast<sockaddr_in6*>(&a)->sin6_port = htons(port);
  }
  return out;
}

// --- One TCP connection under the deadline -----------------------------------------------------

class Connection {
 public:
  Connection(int fd, Clock::time_point until) : fd_(fd), until_(until) {}
  ~Connection() {
    if (fd_ >= 0) ::close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Tries the addresses one after another and returns the first that connects. If none does, the
  // error text is that of the last attempt, or "no address" for an empty list.
  static std::expected<Connection, PingError> open(const std::vector<sockaddr_storage>& addresses,
                                                   Clock::time_point until) {
    std::string last = "no address";
    for (const auto& address : addresses) {
      const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (fd < 0) {
        last = system_text(errno);
        continue;
      }
      Connection connection(fd, until);
      const socklen_t length = address.ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return connection;
      // A non-blocking connect normally reports EINPROGRESS and finishes later; any other error
      // means this address failed at once.
      if (errno != EINPROGRESS) {
        last = system_text(errno);
        continue;
      }
      auto ready = connection.wait(POLLOUT);
      // A timeout here means the end time shared by all addresses has passed, so there is nothing
      // left to spend on the next one.
      if (!ready) return std::unexpected(ready.error());
      // Writable only means that the attempt is over. SO_ERROR tells how it ended: 0 for
      // connected, otherwise the error code.
      int error = 0;
      socklen_t size = sizeof error;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      if (error == 0) return connection;
      last = system_text(error);
    }
    return std::unexpected(PingError::io(last));
  }

  // The source gives up its descriptor and keeps -1, so its destructor does not close the socket
  // that open() has just returned.
  Connection(Connection&& other) noexcept : fd_(std::exchange(other.fd_, -1)), until_(other.until_) {}

  std::expected<void, PingError> no_delay() {
    // Turns off Nagle's algorithm, which could hold back the small ping packet and add to the
    // measured round trip.
    const int on = 1;
    if (::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) {
      return std::unexpected(PingError::io(system_text(errno)));
    }
    return {};
  }

  std::expected<void, PingError> send(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error code; without it SIGPIPE
      // could end the process.
      const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent > 0) {
        // The kernel may accept only part of the data, so the span shrinks to what is still
        // unsent.
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (auto ready = wait(POLLOUT); !ready) return ready;
        continue;
      }
      return std::unexpected(PingError::io(system_text(errno)));
    }
    return {};
  }

  // Fills the whole span or fails; a connection that closes partway is an error. An empty span
  // succeeds without touching the socket.
  std::expected<void, PingError> read(std::span<std::uint8_t> out) {
    while (!out.empty()) {
      const auto got = ::recv(fd_, out.data(), out.size(), 0);
      if (got > 0) {
        out = out.subspan(static_cast<std::size_t>(got));
        continue;
      }
      if (got == 0) return std::unexpected(PingError::io("the server closed the connection"));
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (auto ready = wait(POLLIN); !ready) return ready;
        continue;
      }
      return std::unexpected(PingError::io(system_text(errno)));
    }
    return {};
  }

  std::expected<std::uint8_t, PingError> byte() {
    std::uint8_t b = 0;
    if (auto got = read({&b, 1}); !got) return std::unexpected(got.error());
    return b;
  }

 private:
  std::expected<void, PingError> wait(short events) {
    while (true) {
      // Computed anew on each turn, so interruptions and the 60 second slices cannot stretch the
      // deadline.
      const int wait_ms = remaining_ms(until_);
      if (wait_ms == 0) return std::unexpected(PingError::timeout());
      pollfd p{fd_, events, 0};
      const int ready = ::poll(&p, 1, wait_ms);
      // Errors and hang-ups also count as ready; the system call that the caller makes next
      // reports the actual cause.
      if (ready > 0) return {};
      if (ready < 0 && errno != EINTR) return std::unexpected(PingError::io(system_text(errno)));
    }
  }

  int fd_;
  Clock::time_point until_;
};

// A VarInt read one byte at a time from `next`; `used` counts the bytes.
template <class Next>
std::expected<std::uint32_t, PingError> read_varint(Next next, std::size_t& used) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < longest_varint; ++i) {
    auto b = next();
    if (!b) return std::unexpected(b.error());
    ++used;
    // Each byte carries seven bits, lowest group first: AC 02 gives 0x2C + (2 << 7) = 300. A clear
    // top bit marks the last byte, and a fifth byte that still has it set makes the number too
    // long.
    value |= static_cast<std::uint32_t>(*b & 0x7F) << (7 * i);
    if ((*b & 0x80) == 0) return value;
  }
  return std::unexpected(PingError::unexpected(number_too_long));
}

// Big-endian: the first byte ends up in the highest position. Shifting is done unsigned and
// converted to signed at the end.
std::int64_t read_i64(std::span<const std::uint8_t, 8> bytes) {
  std::uint64_t value = 0;
  for (const auto b : bytes) value = (value << 8) | b;
  return static_cast<std::int64_t>(value);
}

// Must run right after the status answer has been read completely, since it takes the next ten
// bytes as the echo. Any failure yields none, so a server that does not answer pings still gives a
// status.
std::optional<std::uint64_t> latency(Connection& connection) {
  const auto start = Clock::now();
  // Length 9, then packet id 1: the id byte plus eight payload bytes make nine.
  Bytes request = {0x09, 0x01};
  const auto payload = static_cast<std::uint64_t>(ping_payload);
  for (int shift = 56; shift >= 0; shift -= 8) request.push_back(static_cast<std::uint8_t>(payload >> shift));
  if (!connection.send(request)) return std::nullopt;
  std::uint8_t answer[10];
  if (!connection.read(answer)) return std::nullopt;
  if (answer[0] != 0x09 || answer[1] != 0x01) return std::nullopt;
  if (read_i64(std::span<const std::uint8_t, 8>(answer + 2, 8)) != ping_payload) return std::nullopt;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  return elapsed < 0 ? 0 : static_cast<std::uint64_t>(elapsed);
}

// Sends the handshake and the status request, reads one framed answer and then measures the round
// trip. `host` and `port` are those the caller gave to probe, not the SRV target.
std::expected<ServerStatus, PingError> exchange(Connection& connection, const std::string& host, std::uint16_t port,
                                                std::optional<ProtocolVersion> protocol) {
  if (auto set = connection.no_delay(); !set) return std::unexpected(set.error());
  Bytes body;
  write_varint(body, 0);
  // Without a protocol this is -1 as a 32-bit number, which takes five bytes on the wire: FF FF FF
  // FF 0F.
  write_varint(body, protocol ? protocol->number : 0xFFFF'FFFFu);
  write_varint(body, static_cast<std::uint32_t>(host.size()));
  body.insert(body.end(), host.begin(), host.end());
  body.push_back(static_cast<std::uint8_t>(port >> 8));
  body.push_back(static_cast<std::uint8_t>(port));
  write_varint(body, 1);
  // For "localhost" without a protocol the body has 1 + 5 + 1 + 9 + 2 + 1 = 19 bytes, so the
  // length prefix is the single byte 0x13.
  Bytes request = packet(body);
  // The status request is a packet of length 1 holding only id 0. It goes out together with the
  // handshake, as no answer is due between them.
  request.push_back(0x01);
  request.push_back(0x00);
  if (auto sent = connection.send(request); !sent) return std::unexpected(sent.error());

  // The frame length does not include its own bytes, so they are counted apart from `used`.
  std::size_t ignored = 0;
  auto frame = read_varint([&] { return connection.byte(); }, ignored);
  if (!frame) return std::unexpected(frame.error());
  auto frame_length = capped(*frame, largest_frame, too_long);
  if (!frame_length) return std::unexpected(frame_length.error());
  std::size_t used = 0;
  const auto within_frame = [&]() -> std::expected<std::uint8_t, PingError> {
    // Keeps a VarInt from reading past the frame, and so keeps `used` at or below the frame
    // length. The subtractions below rely on that, as they are unsigned.
    if (used >= *frame_length) return std::unexpected(PingError::io("the status frame ended early"));
    return connection.byte();
  };
  auto id = read_varint(within_frame, used);
  if (!id) return std::unexpected(id.error());
  if (*id != 0) return std::unexpected(PingError::unexpected(not_status));
  auto declared = read_varint(within_frame, used);
  if (!declared) return std::unexpected(declared.error());
  auto text_length = capped(*declared, largest_text, too_long);
  if (!text_length) return std::unexpected(text_length.error());
  if (*text_length > *frame_length - used) return std::unexpected(PingError::io("the status frame ended early"));
  Bytes text(*text_length);
  if (auto got = connection.read(text); !got) return std::unexpected(got.error());
  used += text.size();
  if (used < *frame_length) {
    // Bytes after the text still belong to this frame; left unread, they would be taken for the
    // start of the ping answer.
    Bytes rest(*frame_length - used);
    if (auto got = connection.read(rest); !got) return std::unexpected(got.error());
  }
  auto status = read_status(text);
  if (!status) return status;
  status->ping_ms = latency(connection);
  return status;
}

std::optional<std::uint32_t> legacy_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // At most ten digits are accepted, so the 64-bit sum cannot overflow. 4294967296 has ten digits
  // as well and is turned away by the range check below.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// The result has at least one piece, even for empty text, so callers may use the first without a
// check. The pieces are views into `text`, and the separator must not be empty or the search would
// never advance.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    out.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return out;
    start = end + separator.size();
  }
}

// Picks one of three request forms by protocol number: FE alone up to 46, FE 01 up to 72, and
// above that a longer form that also names the host and port. Numbers that do not fit a byte are
// sent as legacy_high_protocol.
std::expected<Bytes, PingError> legacy_request(const std::string& host, std::uint16_t port, std::uint32_t number) {
  const std::uint8_t p = number > 255 ? legacy_high_protocol : static_cast<std::uint8_t>(number);
  if (p <= 46) return Bytes{0xFE};
  if (p <= 72) return Bytes{0xFE, 0x01};
  Bytes request = {0xFE, 0x01, 0xFA};
  write_legacy(request, "MC|PingHost");
  std::size_t units = 0;
  for (const char32_t c : tervane_text::code_points(host)) units += c > 0xFFFF ? 2 : 1;
  // Counts what follows this length field: 1 protocol byte, 2 for the host's length, 2 per UTF-16
  // unit and 4 for the port. "localhost" has 9 units, which gives 25. The field has 16 bits, so a
  // host of more than 32,764 units is refused.
  const std::size_t remainder = 7 + 2 * units;
  if (remainder > 65'535) return std::unexpected(PingError::invalid_address());
  request.push_back(static_cast<std::uint8_t>(remainder >> 8));
  request.push_back(static_cast<std::uint8_t>(remainder));
  request.push_back(p);
  write_legacy(request, host);
  const auto port32 = static_cast<std::uint32_t>(port);
  // The port takes four bytes here, against two in the newer handshake: 25565 is sent as 00 00 63
  // DD.
  for (int shift = 24; shift >= 0; shift -= 8) request.push_back(static_cast<std::uint8_t>(port32 >> shift));
  return request;
}

std::string without_codes(std::string_view text);

std::expected<ServerStatus, PingError> legacy_exchange(Connection& connection, const Bytes& request) {
  if (auto sent = connection.send(request); !sent) return std::unexpected(sent.error());
  auto kick = connection.byte();
  if (!kick) return std::unexpected(kick.error());
  if (*kick != 0xFF) return std::unexpected(PingError::unexpected(not_legacy));
  std::uint8_t count_bytes[2];
  if (auto got = connection.read(count_bytes); !got) return std::unexpected(got.error());
  const std::uint32_t count = (std::uint32_t{count_bytes[0]} << 8) | count_bytes[1];
  // The count is in 16-bit units, so the buffer below is at most 65,534 bytes.
  if (count > largest_legacy) return std::unexpected(PingError::unexpected(too_long));
  Bytes units(count * 2);
  if (auto got = connection.read(units); !got) return std::unexpected(got.error());
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    char32_t unit = (char32_t{units[2 * i]} << 8) | units[2 * i + 1];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      const char32_t low = (char32_t{units[2 * i + 2]} << 8) | units[2 * i + 3];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // U+1F600. The extra step of `i` skips the second half.
        tervane_text::append_utf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate without its partner has no valid UTF-8 form, so the replacement character takes
    // its place.
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
    tervane_text::append_utf8(text, unit);
  }
  ServerStatus status;
  // The length is given explicitly because a view built from "\0" alone would stop at the zero and
  // be empty.
  const auto pieces = split(text, std::string_view("\0", 1));
  std::string_view message;
  std::optional<std::string_view> online;
  std::optional<std::string_view> max;
  // This marker announces zero-separated fields, of which the version, message and counts are read
  // from index 2 on. Other answers are split at the section sign into message, online and maximum.
  // Missing fields stay empty in both forms.
  if (pieces.front() == "\u00A71") {
    // Servers colour their version name here as they do in the status document.
    if (pieces.size() > 2 && !pieces[2].empty()) status.version_name = without_codes(pieces[2]);
    if (pieces.size() > 3) message = pieces[3];
    if (pieces.size() > 4) online = pieces[4];
    if (pieces.size() > 5) max = pieces[5];
  } else {
    const auto parts = split(text, "\u00A7");
    message = parts[0];
    if (parts.size() > 1) online = parts[1];
    if (parts.size() > 2) max = parts[2];
  }
  if (online) status.players_online = legacy_number(*online);
  if (max) status.players_max = legacy_number(*max);
  status.motd = Motd::from_legacy(message);
  return status;
}

std::string without_codes(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto scalar = tervane_text::next_scalar(text, at);
    at += scalar.bytes.size();
    if (scalar.value == U'\u00A7') {
      if (at < text.size()) at += tervane_text::next_scalar(text, at).bytes.size();
      continue;
    }
    out.append(scalar.bytes);
  }
  return out;
}

// None when the member is missing, is not readable as an unsigned integer or exceeds 32 bits; one
// bad count does not spoil the rest of the status.
std::optional<std::uint32_t> player_count(const tervane_json::ValueRef& players, std::string_view key) {
  const auto member = players.find(key);
  if (!member) return std::nullopt;
  const auto value = member->as_u64();
  if (!value || *value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

}  // namespace

std::expected<std::pair<std::string, std::uint16_t>, PingError> parse_address(std::string_view address) {
  const auto fail = std::unexpected(PingError::invalid_address());
  const std::string_view text = tervane_text::trim(address);
  std::string_view host;
  std::optional<std::string_view> port_text;
  if (text.starts_with('[')) {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return fail;
    host = text.substr(1, close - 1);
    if (host.empty()) return fail;
    if (close + 1 < text.size() && text[close + 1] == ':') port_text = text.substr(close + 2);
  } else {
    // Exactly one colon separates host and port. With several, the whole text is taken as a bare
    // IPv6 address such as "::1", which can therefore carry a port only in brackets.
    const auto colons = std::ranges::count(text, ':');
    if (colons == 1) {
      const auto colon = text.find(':');
      host = text.substr(0, colon);
      if (host.empty()) return fail;
      port_text = text.substr(colon + 1);
    } else {
      host = text;
      if (host.empty()) return fail;
    }
  }
  std::uint16_t port = default_port;
  if (port_text) {
    std::string_view digits = *port_text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    // A colon with nothing after it is an error; it does not mean the default port.
    if (digits.empty()) return fail;
    std::uint32_t value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return fail;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      // Checked after every digit, so `value` never grows past 655,359 and cannot overflow however
      // long the text is.
      if (value > 65'535) return fail;
    }
    port = static_cast<std::uint16_t>(value);
  }
  return std::pair{std::string(host), port};
}

std::expected<ServerStatus, PingError> probe(const std::string& host, std::uint16_t port,
                                             std::optional<ProtocolVersion> protocol, const ProbeOptions& options) {
  const auto until = Clock::now() + options.deadline;
  std::optional<Bytes> legacy;
  if (protocol && protocol->legacy) {
    // Built before any network work, so a host too long for the legacy form fails without a DNS
    // query.
    auto request = legacy_request(host, port, protocol->number);
    if (!request) return std::unexpected(request.error());
    legacy = std::move(*request);
  }
  Resolver resolver(options);
  std::string target_host = host;
  std::uint16_t target_port = port;
  // The SRV record is consulted only for names on the default port; another port or a literal
  // address is used as given. Typing ":25565" makes no difference, as only the number arrives
  // here.
  if (port == default_port && !is_ip_literal(host)) {
    if (auto target = lookup_srv(resolver, host, until)) std::tie(target_host, target_port) = *target;
  }
  auto addresses = resolve(resolver, target_host, target_port, until);
  if (!addresses) return std::unexpected(addresses.error());
  auto connection = Connection::open(*addresses, until);
  if (!connection) return std::unexpected(connection.error());
  if (legacy) return legacy_exchange(*connection, *legacy);
  return exchange(*connection, host, port, protocol);
}

// The reverse of read_varint: 300 becomes AC 02. The loop runs at least once, so 0 is still
// written as one byte.
void write_varint(std::vector<std::uint8_t>& out, std::uint32_t value) {
  do {
    std::uint8_t b = value & 0x7F;
    value >>= 7;
    if (value != 0) b |= 0x80;
    out.push_back(b);
  } while (value != 0);
}

std::vector<std::uint8_t> packet(std::span<const std::uint8_t> body) {
  std::vector<std::uint8_t> out;
  write_varint(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::expected<std::uint32_t, PingError> capped(std::uint32_t length, std::uint32_t cap, std::string_view detail) {
  // Lengths are signed 32-bit numbers on the wire, so a set top bit means a negative one and is
  // refused whatever the cap is.
  if (static_cast<std::int32_t>(length) < 0 || length > cap) return std::unexpected(PingError::unexpected(detail));
  return length;
}

void write_legacy(std::vector<std::uint8_t>& out, std::string_view text) {
  std::vector<std::uint16_t> units;
  for (const char32_t c : tervane_text::code_points(text)) {
    if (c > 0xFFFF) {
      // A character above U+FFFF is split into two units: the upper ten bits of its offset from
      // 0x10000 go into the first, the lower ten into the second. legacy_exchange joins them
      // again.
      units.push_back(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<std::uint16_t>(c));
    }
  }
  const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(units.size(), 65'535));
  out.push_back(static_cast<std::uint8_t>(count >> 8));
  out.push_back(static_cast<std::uint8_t>(count));
  for (const auto unit : units) {
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
    out.push_back(static_cast<std::uint8_t>(unit));
  }
}

std::optional<tervane_image::RgbaPicture> decode_favicon(std::span<const std::uint8_t> bytes) {
  // The size is checked before decoding, and the decoder gets its own limits because a small file
  // can describe a huge picture. 256 x 256 pixels at four bytes each allow 262,144 bytes.
  if (bytes.empty() || bytes.size() > favicon_bytes_limit) return std::nullopt;
  auto picture = detail::decode_rgba(bytes, {.max_width = favicon_edge_limit,
                                             .max_height = favicon_edge_limit,
                                             .max_bytes = std::uint64_t{favicon_edge_limit} * favicon_edge_limit * 4});
  if (!picture) return std::nullopt;
  return std::move(*picture);
}

// Fails only when the text is not JSON. Absent or unsuitable members leave their fields at the
// defaults, and `ping_ms` is filled in later by exchange.
std::expected<ServerStatus, PingError> read_status(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto document = tervane_json::parse(text);
  if (!document) return std::unexpected(PingError::unexpected(not_json));
  const auto root = document->ref();
  ServerStatus status;
  if (const auto description = root.find("description")) status.motd.walk(*description, MotdStyle{}, 0);
  if (const auto players = root.find("players")) {
    status.players_online = player_count(*players, "online");
    status.players_max = player_count(*players, "max");
  }
  if (const auto version = root.find("version")) {
    if (const auto name = version->find("name"); name && name->is_string()) {
      status.version_name = without_codes(*name->as_string());
    }
  }
  if (const auto favicon = root.find("favicon"); favicon && favicon->is_string()) {
    constexpr std::string_view prefix = "data:image/png;base64,";
    const std::string_view data = tervane_text::trim(*favicon->as_string());
    if (data.size() >= prefix.size() && data.starts_with(prefix)) {
      // An icon with bad base64, or one that decode_favicon refuses, is just left out of the
      // status.
      if (const auto decoded = tervane_io::decode_base64(data.substr(prefix.size()))) {
        status.favicon = decode_favicon(*decoded);
      }
    }
  }
  return status;
}

}  // namespace ping
}  // namespace tervane_core::worlds::multiplayer
