#pragma once
// A loopback HTTP/1.1 server that tests script exactly: routes, byte ranges, and injected faults
// (error statuses, ignored or wrong ranges, short bodies, connection resets, stalls, gates, slow and
// chunked bodies, redirects), with per-path counters of what it received.
//
//   tervane_testkit::HttpServer server;
//   server.serve("/file.bin", body, {.etag = "\"v1\""});                  // GET/HEAD with ranges
//   server.inject("/file.bin", When::first(2), Fault::status(503, "1"));  // two 503s, then the file
//   fetch(server.url("/file.bin"));
//   EXPECT_EQ(server.requests("/file.bin"), 3u);
//
// Gates let a test act while an answer is held, without sleeping:
//
//   Gate gate;
//   server.inject("/file.bin", When::always(), Fault::hold_before_headers(gate));
//   ... start the download on another thread ...
//   ASSERT_TRUE(gate.wait_for_waiting(1));   // the request has arrived and is held
//   gate.open();
//
// It is its own code rather than cpp-httplib's server because the tests need what a library
// server does not offer: faults in the middle of a body, stalls and gates before or inside an
// answer, resets, wrong or ignored ranges, and exact control of the bytes on the wire.
//
// The server listens on 127.0.0.1 only, on a free port, from construction until `stop()` or the
// destructor; a thread serves each connection (keep-alive supported). Stopping closes every
// connection and releases every stalled or gated answer, so a test never hangs on its server.
// TLS mode serves the leaf certificate of a `TestAuthority` (see test_authority.hpp).
//
// Ranges: a GET with a single `Range: bytes=a-b`, `bytes=a-` or `bytes=-n` on a response that allows
// ranges gets 206 with `Content-Range: bytes a-b/total`; an unsatisfiable range gets 416 with
// `Content-Range: bytes */total`; a multi-range or malformed Range header is ignored (200, full
// body). `If-Range` gives the range only when it equals the strong ETag or the Last-Modified text
// exactly; otherwise the full body with 200. HEAD answers with the GET headers and no body.
//
// Setup failures (no socket, bad certificate) throw std::runtime_error, which GoogleTest reports.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tervane_testkit {

class TestAuthority;

struct Header {
  std::string name{};
  std::string value{};
};

// One request as the server received it.
struct HttpRequest {
  std::string method{};
  std::string target{};           // as on the request line, query included
  std::string path{};             // the target without its query
  std::string query{};            // without the '?'
  std::string version{};          // "HTTP/1.1"
  std::vector<Header> headers{};  // in arrival order, names as sent
  std::string body{};
  std::uint64_t number = 0;  // 1 for the first request to this path, 2 for the second, ...

  // The first value of the header, name compared ignoring ASCII case.
  std::optional<std::string> header(std::string_view name) const;
  std::vector<std::string> header_values(std::string_view name) const;
};

// An answer. The server adds `Content-Length` (unless the headers carry one or the body is sent
// chunked), `Connection: close` when it closes, and for `ranges` responses `Accept-Ranges`, `ETag`
// and `Last-Modified`.
struct HttpResponse {
  int status = 200;
  std::vector<Header> headers{};  // sent in order; a name may repeat
  std::string body{};
  // When true a GET with Range gets 206/416 as described above, and `Accept-Ranges: bytes` is sent.
  bool ranges = false;
  std::optional<std::string> etag{};           // sent as is, quotes included: "\"v1\"" or "W/\"v1\""
  std::optional<std::string> last_modified{};  // an HTTP date text, sent as is

  static HttpResponse ok(std::string body, std::string content_type = "application/octet-stream");
  static HttpResponse text(int status, std::string body);
  // 301, 302, 303, 307 or 308 with the Location given (relative or absolute).
  static HttpResponse redirect(int status, std::string location);
  // Appends a header (duplicates allowed).
  HttpResponse& with_header(std::string name, std::string value) &;
  HttpResponse with_header(std::string name, std::string value) &&;
};

// Options of a file served with `serve`.
struct Resource {
  std::optional<std::string> etag{};
  std::optional<std::string> last_modified{};
  bool ranges = true;
  std::string content_type = "application/octet-stream";
  std::vector<Header> headers{};  // further headers
};

// A barrier a test opens: answers held by it wait until `open()` (or until the server stops).
// Copies share one state, so the test keeps one copy and hands another to `Fault`.
class Gate {
 public:
  Gate();
  void open();
  bool is_open() const;
  // Answers currently held by this gate.
  std::size_t waiting() const;
  // Waits until at least `count` answers are held; false on time-out. The default leaves room
  // for a loaded two-core machine, where a request can take seconds to reach the gate.
  bool wait_for_waiting(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

  struct State;
  const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

// A change to how one answer is sent. Several faults may apply to one request; they combine
// (for example `chunked` with `throttle`). Body byte counts are counts of payload bytes.
struct Fault {
  enum class Kind {
    Respond,             // answer `response` instead of the route's answer
    IgnoreRange,         // 200 and the full body despite Range
    SetContentRange,     // Content-Range replaced by (or set to) `text`
    RemoveHeader,        // header `text` dropped (e.g. Content-Range on a 206, or Content-Length)
    AddHeader,           // header `text`: `value` appended, even when one of that name exists
    CloseBeforeHeaders,  // the connection is closed (FIN) without an answer
    ResetBeforeHeaders,  // the connection is reset (RST) without an answer
    HoldBeforeHeaders,   // no byte until `gate` opens (a never-opened gate: until the server stops)
    ShortBody,           // the headers announce the full length, `bytes` body bytes follow, then FIN
    ResetAfter,          // the headers and `bytes` body bytes, then RST
    HoldAfter,           // the headers and `bytes` body bytes, then nothing until `gate` opens
    Throttle,            // the body goes out `bytes` at a time, one piece every `interval`
    Chunked,             // Transfer-Encoding: chunked without Content-Length, chunks of `bytes`
  };

  Kind kind = Kind::Respond;
  std::uint64_t bytes = 0;
  std::chrono::milliseconds interval{0};
  std::string text{};
  std::string value{};
  std::shared_ptr<const HttpResponse> response{};
  std::optional<Gate> gate{};

  // `retry_after`, when given, is sent as the Retry-After value.
  static Fault status(int status, std::optional<std::string> retry_after = std::nullopt);
  static Fault respond(HttpResponse response);
  static Fault ignore_range();
  static Fault content_range(std::string value);
  static Fault no_content_range();
  static Fault remove_header(std::string name);
  static Fault add_header(std::string name, std::string value);
  static Fault close_before_headers();
  static Fault reset_before_headers();
  static Fault stall_before_headers();  // until the server stops
  static Fault hold_before_headers(Gate gate);
  static Fault short_body(std::uint64_t sent_bytes);
  static Fault reset_after(std::uint64_t sent_bytes);
  static Fault stall_after(std::uint64_t sent_bytes);  // until the server stops
  static Fault hold_after(std::uint64_t sent_bytes, Gate gate);
  static Fault throttle(std::uint64_t bytes, std::chrono::milliseconds interval);
  static Fault chunked(std::uint64_t chunk_bytes = 16 * 1024);
};

// Which requests a fault applies to. Request numbers count the requests to one path, from 1.
class When {
 public:
  using Predicate = std::function<bool(const HttpRequest&)>;

  static When always();
  static When first(std::uint64_t count);                         // requests 1..count
  static When nth(std::initializer_list<std::uint64_t> numbers);  // exactly these requests
  static When from(std::uint64_t number);                         // this request and every later one
  static When ranged();                                           // requests carrying Range
  static When matching(Predicate predicate);

  bool applies(const HttpRequest& request) const { return predicate_(request); }

 private:
  explicit When(Predicate predicate) : predicate_(std::move(predicate)) {}
  Predicate predicate_;
};

class HttpServer {
 public:
  // Runs on the connection's thread, so several may run at once.
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  // Plain HTTP.
  HttpServer();
  // HTTPS with the authority's leaf certificate; the authority may go away after construction.
  explicit HttpServer(const TestAuthority& authority);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const;
  bool tls() const;
  // "http://127.0.0.1:PORT" (https in TLS mode), no trailing slash.
  std::string base_url() const;
  // base_url() followed by `path` (a leading '/' is added when missing).
  std::string url(std::string_view path) const;

  // Routes. `method` "*" matches any method; HEAD falls back to the GET route. A later route for the
  // same method and path replaces the earlier one. Unknown paths get 404, a known path with another
  // method 405.
  void serve(std::string path, std::string body, Resource options = {});  // GET (and HEAD)
  void route(std::string method, std::string path, HttpResponse response);
  void route(std::string method, std::string path, Handler handler);
  // Every path that starts with `prefix` and has no exact route; the longest prefix wins.
  void route_prefix(std::string method, std::string prefix, Handler handler);
  // Any method on `path` answers `status` with `Location: location`.
  void redirect(std::string path, int status, std::string location);

  // Faults, applied in the order they were added, to requests of `path` (exact, without query)
  // that `when` selects; `inject_all` to requests of every path.
  void inject(std::string path, When when, Fault fault);
  void inject_all(When when, Fault fault);
  void clear_faults();

  // Counters per path (exact, without query).
  std::uint64_t requests(std::string_view path) const;   // received so far
  std::uint64_t in_flight(std::string_view path) const;  // received and not yet fully answered
  std::uint64_t peak_in_flight(std::string_view path) const;
  std::vector<HttpRequest> received(std::string_view path) const;
  std::vector<HttpRequest> received() const;  // every path, in arrival order
  std::uint64_t connections_accepted() const;
  // Wait until `requests(path)` reaches `count`; false on time-out.
  bool wait_for_requests(std::string_view path, std::uint64_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // Closes the listener and every connection, releases held answers and joins all threads. The
  // destructor calls it; calling it twice is harmless.
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tervane_testkit
