/*
 * Runs an HTTP/1.x server on a free loopback port, plain or over TLS, whose answers tests can
 * disturb on purpose. An acceptor thread starts one thread per connection, and that thread loops
 * in serve_one(): it parses a request, lets admit() count, log and match it against the fault
 * rules, and lets answer() pick a response and send it in pieces that end exactly where a fault is
 * due. Routes, faults, counts and the log sit in Impl behind one mutex, which is not held while
 * handlers or predicates run or while an answer is written. stop(), which the destructor also
 * calls, raises a flag, shuts the sockets down and joins all threads.
 */
#include "tervane_testkit/http_server.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include "tervane_testkit/test_authority.hpp"

namespace tervane_testkit {
namespace {

// Checked before each further read, so the buffer can pass it by one read of up to 16 KiB. It
// bounds single chunk-size and trailer lines too.
constexpr std::size_t max_head_bytes = 64 * 1024;
// Applies to both body forms: too large a Content-Length is answered with 413, too large a chunked
// body with 400.
constexpr std::size_t max_body_bytes = 64 * 1024 * 1024;
// Upper limit of one body piece; chunk size, throttling and fault positions cut pieces smaller.
constexpr std::size_t write_piece = 64 * 1024;
// How often waits look at the stop flag; only the shutdown of a server waits this long.
constexpr auto stop_poll = std::chrono::milliseconds(10);

// Changes ASCII letters only and does not depend on the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from `b` as `a` has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// Strips spaces and tabs alone. The result points into the argument, which has to outlive it.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  // Digits only, so an empty text, "+5" and "-1" give nothing.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too big for 64 bits is refused here instead of wrapping.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

const char* reason_phrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Lets a test send a status that is not listed; the status line still gets a phrase.
    default: return "Status";
  }
}

// Answers with these statuses end with the head, so answer() drops their body and adds no
// Content-Length.
bool has_no_body(int status) { return (status >= 100 && status < 200) || status == 204 || status == 304; }

void remove_headers(std::vector<Header>& headers, std::string_view name) {
  // Removes every header of that name, not just the first.
  std::erase_if(headers, [&](const Header& h) { return equals_ignoring_case(h.name, name); });
}

bool has_header(const std::vector<Header>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const Header& h) { return equals_ignoring_case(h.name, name); });
}

// Overwrites the first match where it stands and keeps its spelling. Further headers with the same
// name are left alone.
void set_header(std::vector<Header>& headers, std::string name, std::string value) {
  for (auto& header : headers) {
    if (equals_ignoring_case(header.name, name)) {
      header.value = std::move(value);
      return;
    }
  }
  headers.push_back({std::move(name), std::move(value)});
}

// Server threads write to sockets the peer may have closed; the error return is what they act on.
void block_sigpipe_in_this_thread() {
  // send() is told not to raise the signal, but OpenSSL writes to the socket itself. Blocking it
  // per thread covers both and leaves the signal mask of the test's own threads alone.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

struct SslCtxFree {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// Holds either a ready response or a handler. The response is shared and constant, so replacing a
// route does not pull the body from under an answer still being sent.
struct Route {
  std::string method;
  std::shared_ptr<const HttpResponse> response;
  HttpServer::Handler handler;
};

// Rules keep the order of injection, which matters in answer(): where two of the same kind apply,
// the later one often wins.
struct FaultRule {
  std::optional<std::string> path;  // none: every path
  When when;
  Fault fault;
};

// Created by the first request for a path. `requests` also supplies the per-path number that When
// conditions test.
struct PathStats {
  std::uint64_t requests = 0;
  std::uint64_t in_flight = 0;
  std::uint64_t peak_in_flight = 0;
};

// The byte range a GET asks for, judged against the response.
struct RangeAnswer {
  enum class Kind { Full, Partial, Unsatisfiable } kind = Kind::Full;
  // Both ends are inclusive and carry meaning only for Partial.
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

// What cannot be parsed gives Full, that is, the whole body with 200. Unsatisfiable is kept for
// ranges that are well formed but touch no byte.
RangeAnswer judge_range(const HttpRequest& request, const HttpResponse& response) {
  const std::uint64_t total = response.body.size();
  auto range = request.header("Range");
  if (!range) {
    return {};
  }
  if (auto if_range = request.header("If-Range")) {
    const std::string validator(trim(*if_range));
    // A weak tag does not match even if the text is equal, because it does not promise identical
    // bytes.
    const bool strong_etag = response.etag && !response.etag->starts_with("W/") && validator == *response.etag;
    // The date is compared as text, so an equal moment written in another way gives the whole
    // body.
    const bool same_date = response.last_modified && validator == *response.last_modified;
    if (!strong_etag && !same_date) {
      return {};
    }
  }
  std::string_view wanted = trim(*range);
  if (wanted.size() < 6 || !equals_ignoring_case(wanted.substr(0, 6), "bytes=")) {
    return {};
  }
  wanted = trim(wanted.substr(6));
  // Several ranges would need multipart/byteranges; the whole body is a valid answer to them.
  if (wanted.find(',') != std::string_view::npos) {
    return {};
  }
  const auto dash = wanted.find('-');
  if (dash == std::string_view::npos) {
    return {};
  }
  const auto first_text = trim(wanted.substr(0, dash));
  const auto last_text = trim(wanted.substr(dash + 1));
  // The suffix form asks for the last bytes: "bytes=-500" on a body of 200 bytes gives 0 to 199,
  // since the count is cut to the total.
  if (first_text.empty()) {
    auto suffix = parse_decimal(last_text);
    if (!suffix) {
      return {};
    }
    // Asking for the last zero bytes, or for the end of an empty body, selects nothing. It also
    // keeps total - 1 from wrapping below.
    if (*suffix == 0 || total == 0) {
      return {RangeAnswer::Kind::Unsatisfiable};
    }
    return {RangeAnswer::Kind::Partial, total - std::min(*suffix, total), total - 1};
  }
  auto first = parse_decimal(first_text);
  if (!first) {
    return {};
  }
  // An open end means up to the last byte. The check for zero avoids wrapping; an empty body ends
  // as unsatisfiable further down.
  std::uint64_t last = total == 0 ? 0 : total - 1;
  if (!last_text.empty()) {
    auto given = parse_decimal(last_text);
    // A reversed range such as "5-2" is malformed, so it is ignored and not answered with 416.
    if (!given || *given < *first) {
      return {};
    }
    // An end past the body is cut: "10-999" on 100 bytes gives 10 to 99.
    last = std::min(last, *given);
  }
  // Comes after the syntax checks, so a malformed range is ignored even if it starts past the end.
  // "100-" on 100 bytes is unsatisfiable.
  if (*first >= total) {
    return {RangeAnswer::Kind::Unsatisfiable};
  }
  return {RangeAnswer::Kind::Partial, *first, last};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Plain records

std::optional<std::string> HttpRequest::header(std::string_view name) const {
  // Returns the first match in the order received; header_values() gives them all when a name
  // repeats.
  for (const auto& h : headers) {
    if (equals_ignoring_case(h.name, name)) {
      return h.value;
    }
  }
  return std::nullopt;
}

std::vector<std::string> HttpRequest::header_values(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& h : headers) {
    if (equals_ignoring_case(h.name, name)) {
      values.push_back(h.value);
    }
  }
  return values;
}

HttpResponse HttpResponse::ok(std::string body, std::string content_type) {
  HttpResponse response;
  response.body = std::move(body);
  response.headers.push_back({"Content-Type", std::move(content_type)});
  return response;
}

HttpResponse HttpResponse::text(int status, std::string body) {
  HttpResponse response;
  response.status = status;
  response.body = std::move(body);
  response.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
  return response;
}

HttpResponse HttpResponse::redirect(int status, std::string location) {
  HttpResponse response;
  response.status = status;
  response.headers.push_back({"Location", std::move(location)});
  return response;
}

// For a named response: changes it and returns it by reference, so calls can be chained.
HttpResponse& HttpResponse::with_header(std::string name, std::string value) & {
  headers.push_back({std::move(name), std::move(value)});
  return *this;
}

// For a temporary: returns a new value by moving, so a chain that starts from a temporary does not
// end in a dangling reference.
HttpResponse HttpResponse::with_header(std::string name, std::string value) && {
  headers.push_back({std::move(name), std::move(value)});
  return std::move(*this);
}

// ---------------------------------------------------------------------------------------------
// Gate

struct Gate::State {
  // Copies of a Gate share this state, so the test can keep one copy and open it while a fault
  // holds another.
  mutable std::mutex mutex;
  // Signals both ways: open() wakes the held connections, and hold() tells wait_for_waiting() that
  // the count changed.
  mutable std::condition_variable changed;
  bool open = false;
  std::size_t waiting = 0;
};

Gate::Gate() : state_(std::make_shared<State>()) {}

// A gate opens once and for all: nothing sets it back, so requests that reach it later pass
// straight through.
void Gate::open() {
  std::lock_guard lock(state_->mutex);
  state_->open = true;
  state_->changed.notify_all();
}

bool Gate::is_open() const {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

std::size_t Gate::waiting() const {
  std::lock_guard lock(state_->mutex);
  // A snapshot; the count may have changed by the time the caller looks at it.
  return state_->waiting;
}

// Lets a test wait until, say, two requests are held before it opens the gate, with no fixed
// sleep. Returns at once if enough are waiting already, and false if the time runs out.
bool Gate::wait_for_waiting(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return state_->waiting >= count; });
}

// ---------------------------------------------------------------------------------------------
// Fault and When

namespace {
Fault make_fault(Fault::Kind kind) { return Fault{.kind = kind}; }
}  // namespace

// The reason phrase serves as the body. Without a `retry_after` the header is left out.
Fault Fault::status(int status, std::optional<std::string> retry_after) {
  auto response = HttpResponse::text(status, std::string(reason_phrase(status)) + "\n");
  if (retry_after) {
    response.headers.push_back({"Retry-After", std::move(*retry_after)});
  }
  return respond(std::move(response));
}

// The response is shared, so the copies of a fault that admit() makes do not copy the body.
Fault Fault::respond(HttpResponse response) {
  Fault fault = make_fault(Kind::Respond);
  fault.response = std::make_shared<const HttpResponse>(std::move(response));
  return fault;
}

Fault Fault::ignore_range() { return make_fault(Kind::IgnoreRange); }

Fault Fault::content_range(std::string value) {
  Fault fault = make_fault(Kind::SetContentRange);
  fault.text = std::move(value);
  return fault;
}

// Works because answer() applies header faults after it has set its own Content-Range.
Fault Fault::no_content_range() { return remove_header("Content-Range"); }

Fault Fault::remove_header(std::string name) {
  Fault fault = make_fault(Kind::RemoveHeader);
  fault.text = std::move(name);
  return fault;
}

Fault Fault::add_header(std::string name, std::string value) {
  Fault fault = make_fault(Kind::AddHeader);
  fault.text = std::move(name);
  fault.value = std::move(value);
  return fault;
}

Fault Fault::close_before_headers() { return make_fault(Kind::CloseBeforeHeaders); }
Fault Fault::reset_before_headers() { return make_fault(Kind::ResetBeforeHeaders); }
// Nobody else has a copy of this new gate, so the wait ends only when the server stops.
Fault Fault::stall_before_headers() { return hold_before_headers(Gate()); }

Fault Fault::hold_before_headers(Gate gate) {
  Fault fault = make_fault(Kind::HoldBeforeHeaders);
  fault.gate = std::move(gate);
  return fault;
}

// The head still announces the full length; the connection then ends in an orderly way after
// `sent_bytes`. A number past the end of the body means after the whole body.
Fault Fault::short_body(std::uint64_t sent_bytes) {
  Fault fault = make_fault(Kind::ShortBody);
  fault.bytes = sent_bytes;
  return fault;
}

// Like short_body(), but the connection ends with a reset, which a client sees as an error and not
// as an end of stream.
Fault Fault::reset_after(std::uint64_t sent_bytes) {
  Fault fault = make_fault(Kind::ResetAfter);
  fault.bytes = sent_bytes;
  return fault;
}

Fault Fault::stall_after(std::uint64_t sent_bytes) { return hold_after(sent_bytes, Gate()); }

Fault Fault::hold_after(std::uint64_t sent_bytes, Gate gate) {
  Fault fault = make_fault(Kind::HoldAfter);
  fault.bytes = sent_bytes;
  fault.gate = std::move(gate);
  return fault;
}

Fault Fault::throttle(std::uint64_t bytes, std::chrono::milliseconds interval) {
  Fault fault = make_fault(Kind::Throttle);
  // At least one byte per piece: with zero the position in answer() would not advance and the loop
  // would not end.
  fault.bytes = std::max<std::uint64_t>(bytes, 1);
  fault.interval = interval;
  return fault;
}

Fault Fault::chunked(std::uint64_t chunk_bytes) {
  Fault fault = make_fault(Kind::Chunked);
  // At least one, since a chunk of size zero means the end of the body.
  fault.bytes = std::max<std::uint64_t>(chunk_bytes, 1);
  return fault;
}

When When::always() {
  return When([](const HttpRequest&) { return true; });
}

When When::first(std::uint64_t count) {
  // `number` counts per path from 1, and admit() sets it. With inject_all() each path therefore
  // has its own first requests.
  return When([count](const HttpRequest& request) { return request.number <= count; });
}

When When::nth(std::initializer_list<std::uint64_t> numbers) {
  // Copies the numbers, because the storage behind an initializer_list ends with the call.
  return When([list = std::vector<std::uint64_t>(numbers)](const HttpRequest& request) {
    return std::find(list.begin(), list.end(), request.number) != list.end();
  });
}

When When::from(std::uint64_t number) {
  return When([number](const HttpRequest& request) { return request.number >= number; });
}

When When::ranged() {
  // Looks at the presence of the header; a malformed range counts too.
  return When([](const HttpRequest& request) { return request.header("Range").has_value(); });
}

// The predicate runs on connection threads without the server's mutex, so several calls can
// overlap and shared state in it needs its own guard.
When When::matching(Predicate predicate) { return When(std::move(predicate)); }

// ---------------------------------------------------------------------------------------------
// The server

namespace {

// One accepted socket, plain or TLS. Only its connection thread reads and writes it; `stop()`
// shuts the socket down from outside to wake a blocked read.
class Socket {
 public:
  // Takes over the SSL object but not the descriptor, which close_socket() closes together with
  // its entry in open_sockets.
  Socket(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (ssl_ != nullptr) {
      SSL_free(ssl_);
    }
  }

  // Bytes read, 0 at the end of the stream or on any failure.
  std::size_t read(char* buffer, std::size_t size) {
    if (ssl_ != nullptr) {
      // SSL_read takes an int, hence the cap on the size.
      const int got = SSL_read(ssl_, buffer, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
      if (got <= 0) {
        // Empties this thread's OpenSSL error queue so that no stale entry is left for a later
        // call.
        ERR_clear_error();
        return 0;
      }
      return static_cast<std::size_t>(got);
    }
    for (;;) {
      const ssize_t got = ::recv(fd_, buffer, size, 0);
      // A signal that interrupts the call is no failure, so the read is tried again.
      if (got < 0 && errno == EINTR) {
        continue;
      }
      return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
  }

  // Sends everything or returns false. Each call may take only a part, so the sent prefix is cut
  // off and the loop goes on; empty data succeeds without a call.
  bool write(std::string_view data) {
    while (!data.empty()) {
      if (ssl_ != nullptr) {
        const int sent = SSL_write(ssl_, data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1 << 30)));
        if (sent <= 0) {
          ERR_clear_error();
          return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
      } else {
        const ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
          continue;
        }
        if (sent <= 0) {
          return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
      }
    }
    return true;
  }

  // An orderly end: TLS close_notify, then FIN.
  void finish() {
    // One call sends our close_notify and does not wait for the peer's, so a silent client cannot
    // delay the end.
    if (ssl_ != nullptr) {
      SSL_shutdown(ssl_);
      ERR_clear_error();
    }
    ::shutdown(fd_, SHUT_WR);
  }

  // The next close sends RST instead of FIN.
  void arm_reset() {
    // Lingering for zero seconds makes close() drop unsent data and reset the connection.
    // serve_connection() skips finish() in this case, since that would send an orderly end first.
    linger option{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
  }

 private:
  int fd_;
  SSL* ssl_;
};

// Tells serve_connection() what to do with the socket once serve_one() returns.
enum class AfterAnswer { KeepAlive, Close, Reset };

}  // namespace

struct HttpServer::Impl {
  int listen_fd = -1;
  std::uint16_t port = 0;
  // Empty means plain HTTP; serve_connection() and tls() both go by this.
  std::unique_ptr<SSL_CTX, SslCtxFree> ssl_context;
  std::thread acceptor;
  // Atomic because loops read it without the mutex. stop() still sets it under the mutex, which
  // accept_loop() and pause() rely on.
  std::atomic<bool> stopping{false};
  std::mutex stop_mutex;  // serialises stop()
  bool stopped = false;

  // Guards everything below.
  mutable std::mutex mutex;
  // Notified when a request is admitted and when one leaves flight.
  mutable std::condition_variable requests_changed;
  std::condition_variable stop_requested;  // wakes throttled writers at stop
  // The transparent comparison allows lookups by string_view without building a string.
  std::map<std::string, std::vector<Route>, std::less<>> exact_routes;
  std::vector<std::pair<std::string, Route>> prefix_routes;
  std::vector<FaultRule> faults;
  std::map<std::string, PathStats, std::less<>> stats;
  // Keeps a full copy of each admitted request, body included, and is not trimmed while the server
  // lives.
  std::vector<HttpRequest> log;
  std::uint64_t accepted = 0;
  // Connections are keyed by this number because the system reuses descriptor numbers.
  std::uint64_t next_connection = 0;
  // Lets stop() reach the sockets of running connections. An entry goes away under the same lock
  // that closes its descriptor, so no entry names a descriptor already reused.
  std::map<std::uint64_t, int> open_sockets;
  struct Worker {
    std::thread thread;
    // Shared with the thread, which sets it as its last step, so a finished thread can be joined
    // without a long wait.
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::deque<Worker> workers;

  explicit Impl(const TestAuthority* authority) {
    if (authority != nullptr) {
      // The TLS setup comes before the socket, so a failure here leaves no descriptor open.
      ssl_context.reset(SSL_CTX_new(TLS_server_method()));
      if (!ssl_context || SSL_CTX_use_certificate_chain_file(ssl_context.get(), authority->cert_file().c_str()) != 1 ||
          SSL_CTX_use_PrivateKey_file(ssl_context.get(), authority->key_file().c_str(), SSL_FILETYPE_PEM) != 1 ||
          SSL_CTX_check_private_key(ssl_context.get()) != 1) {
        ERR_clear_error();
        throw std::runtime_error("test HTTP server: could not load the test authority's certificate");
      }
    }
    listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd < 0) {
      throw std::runtime_error(std::string("test HTTP server: could not open a socket: ") + std::strerror(errno));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, so servers can run side by side. getsockname()
    // then reads the choice back into `address`.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd, 128) != 0 ||
        ::getsockname(listen_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      // The text is taken before close(), which may change errno. The descriptor is closed by hand
      // because the destructor does not run when the constructor throws.
      const std::string error = std::strerror(errno);
      ::close(listen_fd);
      throw std::runtime_error("test HTTP server: could not listen on 127.0.0.1: " + error);
    }
    port = ntohs(address.sin_port);
    // Started last, when the port and listening socket it depends on are ready.
    acceptor = std::thread([this] { accept_loop(); });
  }

  void accept_loop() {
    block_sigpipe_in_this_thread();
    while (!stopping) {
      // Blocks until a client comes or stop() shuts the listening socket down, which makes the
      // call fail.
      const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) {
          continue;
        }
        if (stopping) {
          return;
        }
        // Out of descriptors or similar: back off instead of spinning.
        std::this_thread::sleep_for(stop_poll);
        continue;
      }
      // Sends small writes at once. Otherwise throttled or chunked pieces could be merged on their
      // way out.
      const int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::lock_guard lock(mutex);
      // Checked again under the mutex: a connection accepted while stop() runs is either
      // registered in time to be shut down there or closed here.
      if (stopping) {
        ::close(fd);
        return;
      }
      // Finished threads are joined when the next client connects, so their number does not grow
      // with the connections served.
      reap_finished_workers();
      ++accepted;
      const std::uint64_t id = next_connection++;
      open_sockets.emplace(id, fd);
      auto done = std::make_shared<std::atomic<bool>>(false);
      // The new thread may run before it is listed. It cannot be missed, because the mutex is held
      // and reaping happens on this same thread.
      workers.push_back({std::thread([this, id, fd, done] {
                           serve_connection(id, fd);
                           *done = true;
                         }),
                         done});
    }
  }

  // Called with `mutex` held.
  void reap_finished_workers() {
    for (auto it = workers.begin(); it != workers.end();) {
      if (*it->done) {
        // Does not deadlock although the mutex is held: a thread that has set `done` takes no lock
        // any more.
        it->thread.join();
        it = workers.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Removing the entry and closing happen under one lock, so stop() cannot shut down a descriptor
  // that already belongs to something else.
  void close_socket(std::uint64_t id, int fd) {
    std::lock_guard lock(mutex);
    open_sockets.erase(id);
    ::close(fd);
  }

  void serve_connection(std::uint64_t id, int fd) {
    block_sigpipe_in_this_thread();
    SSL* ssl = nullptr;
    if (ssl_context) {
      ssl = SSL_new(ssl_context.get());
      // The handshake runs on the connection's thread, so a slow client does not keep others from
      // being accepted.
      if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
        // A client that refuses our certificate ends here; that is its business, not a server fault.
        ERR_clear_error();
        // No Socket owns the object yet, so it is freed by hand.
        if (ssl != nullptr) {
          SSL_free(ssl);
        }
        close_socket(id, fd);
        return;
      }
    }
    AfterAnswer after = AfterAnswer::Close;
    {
      // The inner scope ends the Socket, and with it the SSL object, before the descriptor is
      // closed below.
      Socket socket(fd, ssl);
      // Lives as long as the connection: bytes read past one request are the start of the next.
      std::string input;
      for (;;) {
        after = serve_one(socket, input);
        // A stop also ends an idle kept-alive connection, as its socket is shut down and the
        // blocked read returns 0.
        if (after != AfterAnswer::KeepAlive || stopping) {
          break;
        }
      }
      if (after == AfterAnswer::Reset) {
        socket.arm_reset();
      } else {
        socket.finish();
      }
    }
    close_socket(id, fd);
  }

  // Reads more input; false when the peer is gone or the server stops.
  static bool read_more(Socket& socket, std::string& input) {
    char buffer[16 * 1024];
    const std::size_t got = socket.read(buffer, sizeof buffer);
    if (got == 0) {
      return false;
    }
    input.append(buffer, got);
    return true;
  }

  // Makes sure that at least `size` bytes are buffered. It removes nothing; the caller takes its
  // part and erases it.
  static bool read_exactly(Socket& socket, std::string& input, std::size_t size) {
    while (input.size() < size) {
      if (!read_more(socket, input)) {
        return false;
      }
    }
    return true;
  }

  // Hands out one line without its CRLF and removes both from the buffer.
  static bool read_line(Socket& socket, std::string& input, std::string& line) {
    std::size_t end;
    while ((end = input.find("\r\n")) == std::string::npos) {
      if (input.size() > max_head_bytes || !read_more(socket, input)) {
        return false;
      }
    }
    line = input.substr(0, end);
    input.erase(0, end + 2);
    return true;
  }

  static bool read_chunked_body(Socket& socket, std::string& input, std::string& body) {
    std::string line;
    for (;;) {
      if (!read_line(socket, input, line)) {
        return false;
      }
      // Drops a chunk extension after ';'. Without one, find() gives npos and substr() keeps the
      // whole line.
      const auto size_text = trim(std::string_view(line).substr(0, line.find(';')));
      std::uint64_t size = 0;
      auto [end, error] = std::from_chars(size_text.data(), size_text.data() + size_text.size(), size, 16);
      // The whole text must be a hexadecimal number, so an empty or half-valid size ends the
      // request.
      if (size_text.empty() || error != std::errc() || end != size_text.data() + size_text.size() ||
          body.size() + size > max_body_bytes) {
        return false;
      }
      if (size == 0) {
        break;
      }
      // Two bytes more than the data, for the CRLF that closes the chunk: "4", "Wiki", "0" and an
      // empty line give the body "Wiki".
      if (!read_exactly(socket, input, size + 2)) {
        return false;
      }
      body.append(input, 0, size);
      input.erase(0, size + 2);
    }
    // Trailers, up to the empty line.
    do {
      if (!read_line(socket, input, line)) {
        return false;
      }
    } while (!line.empty());
    return true;
  }

  // Reads one request (or gives up) and answers it.
  AfterAnswer serve_one(Socket& socket, std::string& input) {
    // Ends up where the empty line after the headers begins. The search runs before any read, so a
    // request already in the buffer is served without waiting.
    std::size_t head_end;
    while ((head_end = input.find("\r\n\r\n")) == std::string::npos) {
      if (input.size() > max_head_bytes) {
        send_plain_error(socket, 431);
        return AfterAnswer::Close;
      }
      if (!read_more(socket, input)) {
        return AfterAnswer::Close;
      }
    }
    HttpRequest request;
    // Requests refused here or while the body is read do not reach admit(), so they are neither
    // counted nor logged and no fault applies to them.
    if (!parse_head(std::string_view(input).substr(0, head_end), request)) {
      send_plain_error(socket, 400);
      return AfterAnswer::Close;
    }
    // Possible because parse_head() copied what it needs out of the buffer.
    input.erase(0, head_end + 4);

    const auto transfer_encoding = request.header("Transfer-Encoding");
    const auto content_length = request.header("Content-Length");
    // Has to go out before the body is read: a client that sent this header may be waiting for it.
    if (auto expect = request.header("Expect"); expect && equals_ignoring_case(trim(*expect), "100-continue")) {
      if (!socket.write("HTTP/1.1 100 Continue\r\n\r\n")) {
        return AfterAnswer::Close;
      }
    }
    // Chunked encoding takes precedence over a Content-Length. With neither header the body stays
    // empty.
    if (transfer_encoding && equals_ignoring_case(trim(*transfer_encoding), "chunked")) {
      if (!read_chunked_body(socket, input, request.body)) {
        send_plain_error(socket, 400);
        return AfterAnswer::Close;
      }
    } else if (content_length) {
      auto size = parse_decimal(trim(*content_length));
      if (!size || *size > max_body_bytes) {
        // A length that parses but is too large gives 413, one that does not parse 400.
        send_plain_error(socket, size ? 413 : 400);
        return AfterAnswer::Close;
      }
      if (!read_exactly(socket, input, *size)) {
        return AfterAnswer::Close;
      }
      request.body = input.substr(0, *size);
      input.erase(0, *size);
    }

    // HTTP/1.1 keeps the connection open unless told to close; other versions close it unless the
    // client asks for keep-alive.
    bool client_keeps_alive = request.version == "HTTP/1.1";
    if (auto connection = request.header("Connection")) {
      if (equals_ignoring_case(trim(*connection), "close")) {
        client_keeps_alive = false;
      } else if (equals_ignoring_case(trim(*connection), "keep-alive")) {
        client_keeps_alive = true;
      }
    }

    std::vector<Fault> applied = admit(request);
    // Must follow admit() directly, which has raised the count. From here each way out of answer()
    // lowers it through the destructor.
    InFlight in_flight(*this, request.path);
    return answer(socket, request, applied, client_keeps_alive, in_flight);
  }

  // Counts a request as in flight until its answer is done. The count drops just before the last
  // byte goes out, so a client that has read the whole answer never sees its request in flight.
  class InFlight {
   public:
    InFlight(Impl& impl, std::string path) : impl_(impl), path_(std::move(path)) {}
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    ~InFlight() { release(); }
    void release() {
      // Makes the call repeatable: answer() releases early and the destructor calls again. The
      // flag needs no lock, as one thread uses the object.
      if (released_) {
        return;
      }
      released_ = true;
      std::lock_guard lock(impl_.mutex);
      --impl_.stats[path_].in_flight;
      impl_.requests_changed.notify_all();
    }

   private:
    Impl& impl_;
    std::string path_;
    bool released_ = false;
  };

  static bool parse_head(std::string_view head, HttpRequest& request) {
    auto line_end = head.find("\r\n");
    std::string_view line = head.substr(0, line_end);
    const auto first_space = line.find(' ');
    // The target is what stands between the first and the last space, so a space inside it does
    // not break the parse. A line with fewer than two spaces is refused.
    const auto last_space = line.rfind(' ');
    if (first_space == std::string_view::npos || last_space == first_space) {
      return false;
    }
    request.method = std::string(line.substr(0, first_space));
    request.target = std::string(line.substr(first_space + 1, last_space - first_space - 1));
    request.version = std::string(line.substr(last_space + 1));
    if (request.method.empty() || request.target.empty() || !request.version.starts_with("HTTP/1.")) {
      return false;
    }
    std::string_view target = request.target;
    // An absolute form (a proxy-style request line) is reduced to its path.
    if (auto scheme = target.find("://"); scheme != std::string_view::npos && !target.starts_with("/")) {
      auto slash = target.find('/', scheme + 3);
      target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    const auto question = target.find('?');
    // Not percent-decoded, so routes, faults and counts compare the path exactly as sent and
    // without the query.
    request.path = std::string(target.substr(0, question));
    request.query = question == std::string_view::npos ? std::string() : std::string(target.substr(question + 1));

    // At the top `line_end` is the end of the line just handled; npos means that was the last one.
    while (line_end != std::string_view::npos) {
      head.remove_prefix(line_end + 2);
      line_end = head.find("\r\n");
      line = head.substr(0, line_end);
      if (line.empty()) {
        continue;
      }
      const auto colon = line.find(':');
      // A line without a colon or with an empty name makes the whole request invalid.
      if (colon == std::string_view::npos || colon == 0) {
        return false;
      }
      request.headers.push_back({std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1)))});
    }
    return true;
  }

  // Counts the request and picks the faults that apply to it.
  std::vector<Fault> admit(HttpRequest& request) {
    // Copies of the matching rules, so the predicates run after the lock is gone and may
    // themselves ask the server for counts.
    std::vector<FaultRule> rules;
    {
      std::lock_guard lock(mutex);
      auto& path_stats = stats[request.path];
      // Set before the request is logged, so the copy in the log carries its number.
      request.number = ++path_stats.requests;
      ++path_stats.in_flight;
      path_stats.peak_in_flight = std::max(path_stats.peak_in_flight, path_stats.in_flight);
      log.push_back(request);
      for (const auto& rule : faults) {
        if (!rule.path || *rule.path == request.path) {
          rules.push_back(rule);
        }
      }
      // Wakes wait_for_requests(), which therefore returns before the answer to this request
      // begins.
      requests_changed.notify_all();
    }
    std::vector<Fault> applied;
    for (const auto& rule : rules) {
      // Keeps the order of injection, which answer() relies on.
      if (rule.when.applies(request)) {
        applied.push_back(rule.fault);
      }
    }
    return applied;
  }

  // The route's answer, shared so that large bodies are never copied per request.
  std::shared_ptr<const HttpResponse> route_answer(const HttpRequest& request) {
    HttpServer::Handler handler;
    {
      std::lock_guard lock(mutex);
      const Route* chosen = nullptr;
      bool path_known = false;
      if (auto it = exact_routes.find(request.path); it != exact_routes.end()) {
        path_known = true;
        chosen = pick(it->second, request.method);
      }
      // Also reached when the path has an exact route but not for this method, so a prefix route
      // can fill the gap.
      if (chosen == nullptr) {
        std::size_t best = 0;
        for (const auto& [prefix, route] : prefix_routes) {
          // The longest prefix with a fitting method wins. `best` moves only when a route is
          // chosen, so a longer prefix with the wrong method does not hide a shorter one; among
          // equals the later one wins.
          if (request.path.starts_with(prefix) && prefix.size() >= best) {
            path_known = true;
            if (matches(route.method, request.method)) {
              chosen = &route;
              best = prefix.size();
            }
          }
        }
      }
      if (chosen == nullptr) {
        // 405 when some route covers the path but none the method, 404 when nothing covers it.
        return std::make_shared<const HttpResponse>(path_known ? HttpResponse::text(405, "Method Not Allowed\n")
                                                               : HttpResponse::text(404, "Not Found\n"));
      }
      if (chosen->response) {
        return chosen->response;
      }
      // Copied out so that the handler runs without the lock: it may call the server itself, run
      // on several connections at once, and be replaced in the meantime.
      handler = chosen->handler;
    }
    try {
      return std::make_shared<const HttpResponse>(handler(request));
    } catch (const std::exception& error) {
      // A handler that throws becomes a 500 with the message in its body, so the failure shows up
      // on the client's side.
      return std::make_shared<const HttpResponse>(
          HttpResponse::text(500, std::string("handler failed: ") + error.what() + "\n"));
    }
  }

  static bool matches(const std::string& route_method, const std::string& method) {
    // A GET route serves HEAD as well; answer() leaves the body out.
    return route_method == "*" || route_method == method || (method == "HEAD" && route_method == "GET");
  }

  static const Route* pick(const std::vector<Route>& routes, const std::string& method) {
    // An exact method goes first, so a "*" route added earlier does not shadow a specific one.
    for (const auto& route : routes) {
      if (route.method == method) {
        return &route;
      }
    }
    for (const auto& route : routes) {
      if (matches(route.method, method)) {
        return &route;
      }
    }
    return nullptr;
  }

  // Waits until the gate opens or the server stops; false when it stopped.
  bool hold(const Gate& gate) {
    auto& state = *gate.state();
    std::unique_lock lock(state.mutex);
    // Counted even if the gate is open already, and signalled so that wait_for_waiting() notices.
    ++state.waiting;
    state.changed.notify_all();
    // open() wakes this at once. stop() does not know the gates, so the flag is looked at in short
    // intervals.
    while (!state.open && !stopping) {
      state.changed.wait_for(lock, stop_poll);
    }
    --state.waiting;
    state.changed.notify_all();
    // If the gate opens while the server stops, the stop wins.
    return state.open && !stopping;
  }

  // Sleeps for a throttle interval unless the server stops first; false when it stopped.
  bool pause(std::chrono::milliseconds interval) {
    // The wait gives the mutex back, so other connections go on meanwhile, and stop() ends it
    // early.
    std::unique_lock lock(mutex);
    return !stop_requested.wait_for(lock, interval, [&] { return stopping.load(); });
  }

  AfterAnswer answer(Socket& socket, const HttpRequest& request, const std::vector<Fault>& applied,
                     bool client_keeps_alive, InFlight& in_flight) {
    // Before any byte of the answer.
    for (const auto& fault : applied) {
      // All holds are passed in turn before the next loop looks for a close or reset, so a hold
      // combined with a reset waits first and then resets.
      if (fault.kind == Fault::Kind::HoldBeforeHeaders && !hold(*fault.gate)) {
        return AfterAnswer::Close;
      }
    }
    for (const auto& fault : applied) {
      if (fault.kind == Fault::Kind::CloseBeforeHeaders) {
        return AfterAnswer::Close;
      }
      if (fault.kind == Fault::Kind::ResetBeforeHeaders) {
        return AfterAnswer::Reset;
      }
    }

    std::shared_ptr<const HttpResponse> response;
    bool ignore_range = false;
    for (const auto& fault : applied) {
      if (fault.kind == Fault::Kind::Respond) {
        // If several apply, the last one injected wins. The route's handler is then not called at
        // all.
        response = fault.response;
      }
      ignore_range = ignore_range || fault.kind == Fault::Kind::IgnoreRange;
    }
    if (!response) {
      response = route_answer(request);
    }

    int status = response->status;
    // Status and headers are copied because they are edited below. The body stays a view into
    // `response`, whose shared pointer keeps it alive to the end.
    std::vector<Header> headers = response->headers;
    std::string_view body = response->body;
    const std::uint64_t total = response->body.size();
    if (response->ranges) {
      set_header(headers, "Accept-Ranges", "bytes");
    }
    if (response->etag) {
      set_header(headers, "ETag", *response->etag);
    }
    if (response->last_modified) {
      set_header(headers, "Last-Modified", *response->last_modified);
    }
    // With ignore_range the answer is a plain 200 with the full body, although Accept-Ranges is
    // still announced.
    if (response->ranges && status == 200 && request.method == "GET" && !ignore_range) {
      const RangeAnswer range = judge_range(request, *response);
      if (range.kind == RangeAnswer::Kind::Partial) {
        status = 206;
        // Both ends are inclusive: 10 to 19 of 100 takes 10 bytes and gives "bytes 10-19/100".
        body = body.substr(range.first, range.last - range.first + 1);
        set_header(
            headers, "Content-Range",
            "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" + std::to_string(total));
      } else if (range.kind == RangeAnswer::Kind::Unsatisfiable) {
        status = 416;
        body = {};
        set_header(headers, "Content-Range", "bytes */" + std::to_string(total));
      }
    }
    const bool bodiless = has_no_body(status);
    if (bodiless) {
      body = {};
    } else if (!has_header(headers, "Content-Length")) {
      // Computed from the cut body, so a partial answer states its own length. For HEAD it is the
      // length the body would have.
      headers.push_back({"Content-Length", std::to_string(body.size())});
    }

    std::optional<std::uint64_t> chunk_size;
    std::optional<std::uint64_t> short_at;
    std::optional<std::uint64_t> reset_at;
    std::optional<std::pair<std::uint64_t, Gate>> hold_at;
    std::optional<std::pair<std::uint64_t, std::chrono::milliseconds>> throttle;
    // Header faults come after the computed headers so that they can falsify them. A later fault
    // of the same kind replaces an earlier position or rate.
    for (const auto& fault : applied) {
      switch (fault.kind) {
        case Fault::Kind::SetContentRange: set_header(headers, "Content-Range", fault.text); break;
        case Fault::Kind::RemoveHeader: remove_headers(headers, fault.text); break;
        case Fault::Kind::AddHeader: headers.push_back({fault.text, fault.value}); break;
        case Fault::Kind::ShortBody: short_at = fault.bytes; break;
        case Fault::Kind::ResetAfter: reset_at = fault.bytes; break;
        case Fault::Kind::HoldAfter: hold_at.emplace(fault.bytes, *fault.gate); break;
        case Fault::Kind::Throttle: throttle.emplace(fault.bytes, fault.interval); break;
        case Fault::Kind::Chunked: chunk_size = fault.bytes; break;
        default: break;
      }
    }
    if (chunk_size && !bodiless) {
      // Chunked framing carries the length itself, so even a Content-Length added by a fault is
      // taken out.
      remove_headers(headers, "Content-Length");
      headers.push_back({"Transfer-Encoding", "chunked"});
    }
    // Without a length or chunks the body ends where the connection does.
    const bool close_delimited =
        !bodiless && !chunk_size && !has_header(headers, "Content-Length") && request.method != "HEAD";
    // Where closing marks the end of the body, the connection cannot be kept, whatever the client
    // asked for.
    const bool keep_alive = client_keeps_alive && !close_delimited;
    if (!keep_alive && !has_header(headers, "Connection")) {
      headers.push_back({"Connection", "close"});
    }

    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
    for (const auto& header : headers) {
      head += header.name + ": " + header.value + "\r\n";
    }
    head += "\r\n";
    const std::uint64_t size = body.size();
    const bool no_payload = request.method == "HEAD" || bodiless;
    // In these cases nothing follows the head, so the count has to drop before it goes out. An
    // empty body with chunks, a hold or a closing end still has something to come.
    if (no_payload || (size == 0 && !chunk_size && !close_delimited && !hold_at)) {
      in_flight.release();
    }
    if (!socket.write(head)) {
      return AfterAnswer::Close;
    }
    // Faults tied to a body position have no effect on HEAD and bodiless answers.
    if (no_payload) {
      return keep_alive ? AfterAnswer::KeepAlive : AfterAnswer::Close;
    }

    // Counts bytes of the body; chunk framing is not included.
    std::uint64_t position = 0;
    bool held = false;
    auto write_payload = [&](std::string_view piece) {
      if (!chunk_size) {
        return socket.write(piece);
      }
      char hex[32];
      auto [end, error] = std::to_chars(hex, hex + sizeof hex, piece.size(), 16);
      (void)error;
      // Size line, data and end go out in one write, so a fault position always falls between
      // frames and not inside one.
      std::string framed(hex, end);
      framed += "\r\n";
      framed += piece;
      framed += "\r\n";
      return socket.write(framed);
    };
    // What happens once `position` bytes went out; nothing means carry on.
    auto event = [&]() -> std::optional<AfterAnswer> {
      // Positions past the end count as the end. `held` keeps the wait from repeating at the same
      // position; the other two events end the answer, so they need no flag.
      if (hold_at && !held && position == std::min(hold_at->first, size)) {
        held = true;
        if (!hold(hold_at->second)) {
          return AfterAnswer::Close;
        }
      }
      // Tested after the hold, so with both at one position the reset follows the opening of the
      // gate.
      if (reset_at && position == std::min(*reset_at, size)) {
        return AfterAnswer::Reset;
      }
      if (short_at && position == std::min(*short_at, size)) {
        return AfterAnswer::Close;
      }
      return std::nullopt;
    };
    while (position < size) {
      // Runs before the first piece as well, so a position of 0 acts right after the head.
      if (auto end = event()) {
        return *end;
      }
      std::uint64_t piece = std::min<std::uint64_t>(size - position, write_piece);
      if (chunk_size) {
        piece = std::min(piece, *chunk_size);
      }
      if (throttle) {
        piece = std::min(piece, throttle->first);
      }
      // Ends the piece exactly on the next boundary, because event() tests for equality. With
      // 100000 bytes and a reset at 70000 the pieces are 65536 and 4464, and then the reset comes.
      for (auto boundary : {hold_at && !held ? std::optional(hold_at->first) : std::nullopt, reset_at, short_at}) {
        if (boundary && *boundary > position) {
          piece = std::min(piece, *boundary - position);
        }
      }
      // True when this piece completes the answer for the client. With chunks, a closing end or a
      // pending hold there is more to come, so the request stays in flight.
      const bool last_piece = position + piece == size && !chunk_size && !close_delimited && !(hold_at && !held);
      if (last_piece) {
        in_flight.release();
      }
      if (!write_payload(body.substr(position, piece))) {
        return AfterAnswer::Close;
      }
      position += piece;
      // Waits between pieces and not after the last one.
      if (throttle && position < size && !pause(throttle->second)) {
        return AfterAnswer::Close;
      }
    }
    // Catches events at or beyond the end of the body, and those of an empty body, for which the
    // loop does not run.
    if (auto end = event()) {
      return *end;
    }
    if (chunk_size) {
      // Here the zero chunk is the last thing the client waits for, so the count drops just before
      // it.
      in_flight.release();
      if (!socket.write("0\r\n\r\n")) {
        return AfterAnswer::Close;
      }
    }
    return keep_alive ? AfterAnswer::KeepAlive : AfterAnswer::Close;
  }

  static void send_plain_error(Socket& socket, int status) {
    const std::string body = std::string(reason_phrase(status)) + "\n";
    // The result of the write is ignored, since the callers close the connection either way.
    socket.write("HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) +
                 "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                 "\r\n\r\n" + body);
  }

  void stop() {
    // A second caller waits here until the first has finished, so the server is down when any call
    // returns.
    std::lock_guard stop_lock(stop_mutex);
    if (stopped) {
      return;
    }
    stopped = true;
    {
      std::lock_guard lock(mutex);
      // Set under the mutex so that a writer in pause() cannot test the flag, miss the signal and
      // then sleep its full interval.
      stopping = true;
      stop_requested.notify_all();
      // Wakes the blocked accept() on Linux.
      ::shutdown(listen_fd, SHUT_RDWR);
    }
    // Joined before the workers are collected: after this no new connection can appear.
    acceptor.join();
    ::close(listen_fd);
    std::deque<Worker> remaining;
    {
      std::lock_guard lock(mutex);
      // Shuts down but does not close, which wakes blocked reads and writes; each connection
      // thread closes its own descriptor.
      for (const auto& [id, fd] : open_sockets) {
        ::shutdown(fd, SHUT_RDWR);
      }
      // Taken out so that the joins below run without the mutex, which the threads need in
      // close_socket().
      remaining.swap(workers);
    }
    for (auto& worker : remaining) {
      worker.thread.join();
    }
  }
};

HttpServer::HttpServer() : impl_(std::make_unique<Impl>(nullptr)) {}

HttpServer::HttpServer(const TestAuthority& authority) : impl_(std::make_unique<Impl>(&authority)) {}

// Has no effect after an explicit stop(). The threads use Impl, so they must have ended before it
// is destroyed.
HttpServer::~HttpServer() { stop(); }

// Read without the lock, as the port does not change after construction.
std::uint16_t HttpServer::port() const { return impl_->port; }

bool HttpServer::tls() const { return impl_->ssl_context != nullptr; }

std::string HttpServer::base_url() const {
  return std::string(tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

std::string HttpServer::url(std::string_view path) const {
  std::string url = base_url();
  // Accepts the path with or without its leading slash. Routes are compared as given, so those
  // need the slash.
  if (!path.starts_with('/')) {
    url += '/';
  }
  url += path;
  return url;
}

void HttpServer::serve(std::string path, std::string body, Resource options) {
  HttpResponse response = HttpResponse::ok(std::move(body), std::move(options.content_type));
  response.ranges = options.ranges;
  response.etag = std::move(options.etag);
  response.last_modified = std::move(options.last_modified);
  for (auto& header : options.headers) {
    // Appended behind Content-Type without a check, so a second Content-Type here is sent as well.
    response.headers.push_back(std::move(header));
  }
  route("GET", std::move(path), std::move(response));
}

namespace {
// Keeps one route per method. Serving a path again replaces the answer for later requests; the
// caller holds the mutex.
void put_route(std::vector<Route>& routes, Route route) {
  for (auto& existing : routes) {
    if (existing.method == route.method) {
      existing = std::move(route);
      return;
    }
  }
  routes.push_back(std::move(route));
}
}  // namespace

void HttpServer::route(std::string method, std::string path, HttpResponse response) {
  std::lock_guard lock(impl_->mutex);
  put_route(impl_->exact_routes[std::move(path)],
            Route{std::move(method), std::make_shared<const HttpResponse>(std::move(response)), nullptr});
}

void HttpServer::route(std::string method, std::string path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  put_route(impl_->exact_routes[std::move(path)], Route{std::move(method), nullptr, std::move(handler)});
}

void HttpServer::route_prefix(std::string method, std::string prefix, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  for (auto& [existing_prefix, route] : impl_->prefix_routes) {
    if (existing_prefix == prefix && route.method == method) {
      // The same prefix and method again swaps the handler in place and keeps the route's position
      // in the search.
      route.handler = std::move(handler);
      return;
    }
  }
  impl_->prefix_routes.emplace_back(std::move(prefix), Route{std::move(method), nullptr, std::move(handler)});
}

void HttpServer::redirect(std::string path, int status, std::string location) {
  // Covers each method, but a route for a specific method on the same path still goes first.
  route("*", std::move(path), HttpResponse::redirect(status, std::move(location)));
}

void HttpServer::inject(std::string path, When when, Fault fault) {
  std::lock_guard lock(impl_->mutex);
  // The path is matched exactly and the rule stays until clear_faults(); its When decides which
  // requests it hits.
  impl_->faults.push_back({std::move(path), std::move(when), std::move(fault)});
}

void HttpServer::inject_all(When when, Fault fault) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.push_back({std::nullopt, std::move(when), std::move(fault)});
}

void HttpServer::clear_faults() {
  std::lock_guard lock(impl_->mutex);
  // Requests already admitted keep their own copies, and the request numbers go on counting from
  // where they were.
  impl_->faults.clear();
}

std::uint64_t HttpServer::requests(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->stats.find(path);
  // A path that was not requested gives 0 and creates no entry.
  return it == impl_->stats.end() ? 0 : it->second.requests;
}

std::uint64_t HttpServer::in_flight(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->stats.find(path);
  return it == impl_->stats.end() ? 0 : it->second.in_flight;
}

std::uint64_t HttpServer::peak_in_flight(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->stats.find(path);
  return it == impl_->stats.end() ? 0 : it->second.peak_in_flight;
}

std::vector<HttpRequest> HttpServer::received(std::string_view path) const {
  std::lock_guard lock(impl_->mutex);
  std::vector<HttpRequest> matching;
  for (const auto& request : impl_->log) {
    if (request.path == path) {
      matching.push_back(request);
    }
  }
  // In the order of admission, as copies that stay valid while new requests arrive.
  return matching;
}

std::vector<HttpRequest> HttpServer::received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->log;
}

std::uint64_t HttpServer::connections_accepted() const {
  std::lock_guard lock(impl_->mutex);
  // Includes connections whose TLS handshake failed or that sent no request.
  return impl_->accepted;
}

bool HttpServer::wait_for_requests(std::string_view path, std::uint64_t count,
                                   std::chrono::milliseconds timeout) const {
  // Compares with the total since the server started, not since this call, so it returns at once
  // if the count was reached before. False means the time ran out.
  std::unique_lock lock(impl_->mutex);
  return impl_->requests_changed.wait_for(lock, timeout, [&] {
    auto it = impl_->stats.find(path);
    return it != impl_->stats.end() && it->second.requests >= count;
  });
}

void HttpServer::stop() { impl_->stop(); }

}  // namespace tervane_testkit
