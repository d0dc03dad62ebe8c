/*
 * Checks the scripted loopback server from the outside, by sending it real libcurl requests and
 * comparing what arrives with what was scripted. Each test builds its own server, registers routes
 * and faults, calls `fetch`, then asserts on the returned `Fetched` and often on the server's
 * counters. `fetch` hands libcurl a pointer to a local `Fetched`, which the two collect callbacks
 * fill while the transfer runs. Tests that need overlapping requests run `fetch` through
 * `std::async` and use gates or `wait_for_requests` to reach a known state before acting. The last
 * tests repeat part of this over HTTPS with a `TestAuthority`.
 */
#include "tervane_testkit/http_server.hpp"

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "tervane_testkit/test_authority.hpp"

namespace tervane_testkit {
namespace {

using namespace std::chrono_literals;

// A small libcurl client: one request, its status, headers and body.

struct FetchOptions {
  std::string method = "GET";          // "HEAD" asks for no body
  std::vector<std::string> headers{};  // "Name: value"
  std::optional<std::string> body{};
  bool follow_redirects = false;
  // Limit for the whole transfer, not for connecting alone. Stall tests rely on it to end a
  // request that the server never finishes.
  long timeout_ms = 5000;
  std::string ca_file{};
  // The caller owns the handle and cleans it up. Options set on it stay for the next call, so
  // reuse it for requests of the same kind.
  CURL* handle = nullptr;  // reuse a handle (and its connection) instead of a fresh one
};

// What one transfer produced. After a failure it still holds whatever arrived before it, so tests
// can check the status and the partial body of a broken answer.
struct Fetched {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::vector<Header> headers{};  // of the last answer, names as sent
  std::string body{};
  std::string effective_url{};

  // Borrows the lookup of `HttpRequest` by copying the headers into a temporary one, so answers
  // and requests follow the same rule of ignoring ASCII case in names.
  std::optional<std::string> header(std::string_view name) const {
    HttpRequest view;
    view.headers = headers;
    return view.header(name);
  }
  std::vector<std::string> header_values(std::string_view name) const {
    HttpRequest view;
    view.headers = headers;
    return view.header_values(name);
  }
};

// libcurl calls this once per received piece, so a body may come in several calls. The data has no
// terminating zero and is appended by length. Returning anything other than the full byte count
// would make libcurl abort the transfer.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<Fetched*>(target)->body.append(data, size * count);
  return size * count;
}

// libcurl calls this once per header line, line ending included. The blank line that ends the
// headers becomes empty after trimming, has no colon and is therefore skipped.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* target) {
  auto& fetched = *static_cast<Fetched*>(target);
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  if (line.starts_with("HTTP/")) {
    fetched.headers.clear();  // a new answer (after a redirect or a 100 Continue)
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    auto value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    fetched.headers.push_back({line.substr(0, colon), value});
  }
  return size * count;
}

// Performs one blocking request and never throws for a transfer error: the result is in `code`.
// Without a handle in the options it opens a fresh one, and so a fresh connection, and closes both
// before returning.
Fetched fetch(const std::string& url, const FetchOptions& options = {}) {
  // A function-local static is initialised once even when several threads enter together, which
  // matters because some tests make their first call from `std::async` threads.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
  Fetched fetched;
  CURL* curl = options.handle != nullptr ? options.handle : curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for time-outs, which is required when transfers run on
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.timeout_ms);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &fetched);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "tervane-testkit");
  // HEAD needs `NOBODY`, not just a different method word: with a custom "HEAD" libcurl would
  // still wait for the bytes that Content-Length announces.
  if (options.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (options.method != "GET" || options.body) {
    // Replaces only the method word on the request line. It is also set for a GET with a body,
    // because `POSTFIELDS` below would otherwise turn the request into a POST.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, options.method.c_str());
  }
  if (options.body) {
    // libcurl keeps this pointer without copying the data, so `options.body` must outlive the
    // transfer; the reference parameter ensures that here. The explicit size lets the body contain
    // zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, options.body->data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options.body->size()));
  }
  if (!options.ca_file.empty()) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
    // Drops the default CA directory, so that certificates installed on the machine cannot make a
    // verification succeed that should depend on `ca_file` alone.
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  }
  // libcurl does not copy this list either, so it may be freed only after `curl_easy_perform` has
  // returned.
  curl_slist* headers = nullptr;
  for (const auto& header : options.headers) {
    headers = curl_slist_append(headers, header.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  fetched.code = curl_easy_perform(curl);
  // Stays 0 when no status line arrived, which is what the cases that close or reset before the
  // headers expect.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
  // The text belongs to the handle, so it is copied before the cleanup below frees it.
  char* effective = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr) {
    fetched.effective_url = effective;
  }
  // Detaches the list before freeing it; a reused handle would otherwise keep a pointer to freed
  // memory.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  if (options.handle == nullptr) {
    curl_easy_cleanup(curl);
  }
  return fetched;
}

// Each digit equals its own offset, so a received body shows at once which bytes were sent: "2345"
// can only be the range 2-5.
const std::string ten = "0123456789";

TEST(HttpServer, ServesRoutesWithHeadersAndMethods) {
  HttpServer server;
  server.serve("/file.txt", "hello", {.content_type = "text/plain"});
  server.route("GET", "/cookies",
               HttpResponse::ok("c").with_header("Set-Cookie", "a=1").with_header("Set-Cookie", "b=2"));
  server.route("POST", "/echo", [](const HttpRequest& request) {
    return HttpResponse::ok(request.method + " " + request.query + " " + request.body);
  });
  server.route_prefix("GET", "/assets/", [](const HttpRequest& request) { return HttpResponse::ok(request.path); });

  EXPECT_EQ(server.url("file.txt"), "http://127.0.0.1:" + std::to_string(server.port()) + "/file.txt");
  EXPECT_EQ(server.url("/file.txt"), server.url("file.txt"));

  auto file = fetch(server.url("/file.txt"));
  EXPECT_EQ(file.code, CURLE_OK);
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, "hello");
  EXPECT_EQ(file.header("content-type"), "text/plain");
  EXPECT_EQ(file.header("Content-Length"), "5");

  // No HEAD route was registered, so the GET route answers. The length is still 5 although no body
  // follows.
  auto head = fetch(server.url("/file.txt"), {.method = "HEAD"});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.header("Content-Length"), "5");

  auto cookies = fetch(server.url("/cookies"));
  EXPECT_EQ(cookies.header_values("Set-Cookie"), (std::vector<std::string>{"a=1", "b=2"}));

  auto echo = fetch(server.url("/echo?x=1"), {.method = "POST", .body = std::string("payload")});
  EXPECT_EQ(echo.body, "POST x=1 payload");
  EXPECT_EQ(server.received("/echo").at(0).body, "payload");

  // The prefix handler receives the full path, not just the part after `/assets/`.
  EXPECT_EQ(fetch(server.url("/assets/a/b.png")).body, "/assets/a/b.png");
  EXPECT_EQ(fetch(server.url("/missing")).status, 404);
  // `/echo` exists for POST only, so a GET gives 405, while the unknown path above gives 404.
  EXPECT_EQ(fetch(server.url("/echo")).status, 405);
}

// The handler answers with the size it received, so a body cut short would show as a number below
// 2097152. `collect_header` discards the headers of an interim 100 answer when the final status
// line arrives.
TEST(HttpServer, LargePostBodyArrivesWhole) {
  HttpServer server;
  server.route("PUT", "/upload",
               [](const HttpRequest& request) { return HttpResponse::ok(std::to_string(request.body.size())); });
  // Large enough that curl asks for 100-continue first.
  std::string big(2 * 1024 * 1024, 'x');
  auto put = fetch(server.url("/upload"), {.method = "PUT", .body = big});
  EXPECT_EQ(put.code, CURLE_OK);
  EXPECT_EQ(put.body, std::to_string(big.size()));
}

// One request against the ten-byte file and its expected answer. An empty `content_range` means
// that the header must be absent, not that it is ignored.
struct RangeCase {
  std::string name;
  std::vector<std::string> request_headers;
  long status;
  std::string body;
  std::optional<std::string> content_range;
};

TEST(HttpServer, AnswersByteRanges) {
  HttpServer server;
  server.serve("/f", ten, {.etag = "\"v1\"", .last_modified = "Wed, 21 Oct 2026 07:28:00 GMT"});
  server.serve("/weak", ten, {.etag = "W/\"v1\""});
  server.serve("/empty", "", {.etag = "\"e\""});
  server.serve("/plain", ten, {.ranges = false});

  // Positions are inclusive and the size is 10. `bytes=-3` starts at 10 - 3 = 7 and gives 7-9;
  // `bytes=-30` is limited to the whole file; the end of `5-100` is lowered to 9. A start of 10
  // lies just past the last byte, so it gives 416 with only the total. The reversed `5-2` counts
  // as malformed rather than unsatisfiable, so it falls back to 200 with the full body.
  const std::vector<RangeCase> cases = {
      {"closed range", {"Range: bytes=2-5"}, 206, "2345", "bytes 2-5/10"},
      {"open range", {"Range: bytes=7-"}, 206, "789", "bytes 7-9/10"},
      {"suffix", {"Range: bytes=-3"}, 206, "789", "bytes 7-9/10"},
      {"suffix longer than file", {"Range: bytes=-30"}, 206, ten, "bytes 0-9/10"},
      {"end past the file", {"Range: bytes=5-100"}, 206, "56789", "bytes 5-9/10"},
      {"single byte", {"Range: bytes=9-9"}, 206, "9", "bytes 9-9/10"},
      {"start at the end", {"Range: bytes=10-"}, 416, "", "bytes */10"},
      {"empty suffix", {"Range: bytes=-0"}, 416, "", "bytes */10"},
      {"several ranges", {"Range: bytes=0-1,4-5"}, 200, ten, std::nullopt},
      {"reversed", {"Range: bytes=5-2"}, 200, ten, std::nullopt},
      {"other unit", {"Range: items=0-1"}, 200, ten, std::nullopt},
      {"if-range with the etag", {"Range: bytes=4-", "If-Range: \"v1\""}, 206, "456789", "bytes 4-9/10"},
      {"if-range with another etag", {"Range: bytes=4-", "If-Range: \"v2\""}, 200, ten, std::nullopt},
      {"if-range with the date",
       {"Range: bytes=4-", "If-Range: Wed, 21 Oct 2026 07:28:00 GMT"},
       206,
       "456789",
       "bytes 4-9/10"},
      {"if-range with another date",
       {"Range: bytes=4-", "If-Range: Thu, 22 Oct 2026 07:28:00 GMT"},
       200,
       ten,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = fetch(server.url("/f"), {.headers = c.request_headers});
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, c.body);
    EXPECT_EQ(answer.header("Content-Range"), c.content_range);
    // The length is that of the part sent, not of the file: 4 for `2-5`. The total 10 appears only
    // in Content-Range.
    EXPECT_EQ(answer.header("Content-Length"), std::to_string(c.body.size()));
    EXPECT_EQ(answer.header("Accept-Ranges"), "bytes");
    EXPECT_EQ(answer.header("ETag"), "\"v1\"");
  }

  // A weak ETag never satisfies If-Range.
  auto weak = fetch(server.url("/weak"), {.headers = {"Range: bytes=4-", "If-Range: W/\"v1\""}});
  EXPECT_EQ(weak.status, 200);
  auto empty = fetch(server.url("/empty"), {.headers = {"Range: bytes=0-"}});
  EXPECT_EQ(empty.status, 416);
  // With a total of 0 even position 0 is past the end, so an open range from the start cannot be
  // satisfied.
  EXPECT_EQ(empty.header("Content-Range"), "bytes */0");
  auto plain = fetch(server.url("/plain"), {.headers = {"Range: bytes=0-1"}});
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.header("Accept-Ranges"), std::nullopt);
  auto head = fetch(server.url("/f"), {.method = "HEAD", .headers = {"Range: bytes=0-1"}});
  // The same header on a GET would give 206 with length 2. For HEAD it has no effect, and the full
  // length 10 is reported.
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Length"), "10");
}

// One fault and the client's view of it. `status` is 0 when no headers arrive, and `body` holds
// what was received before a failure.
struct FaultCase {
  std::string name;
  Fault fault;
  std::vector<std::string> request_headers;
  std::vector<CURLcode> codes;  // any of them
  long status;
  std::string body;
  std::vector<Header> expected_headers{};
  std::vector<std::string> absent_headers{};
};

TEST(HttpServer, InjectsFaults) {
  // A changed Content-Range leaves the body alone: `bytes=2-` still yields "23456789" while the
  // header claims 0-7/99. Without Content-Length the end of the body is marked by closing the
  // connection, hence the expected `Connection: close`. The short body announces 10 bytes and
  // sends 4, which curl reports as a partial file. A reset may surface as either of two codes, so
  // both are accepted. The stall after 4 bytes times out, yet the status is 200 because the
  // headers had already arrived.
  const std::vector<FaultCase> cases = {
      {"status with retry-after",
       Fault::status(503, "7"),
       {},
       {CURLE_OK},
       503,
       "Service Unavailable\n",
       {{"Retry-After", "7"}}},
      {"ranges ignored", Fault::ignore_range(), {"Range: bytes=2-"}, {CURLE_OK}, 200, ten, {}, {"Content-Range"}},
      {"wrong content-range",
       Fault::content_range("bytes 0-7/99"),
       {"Range: bytes=2-"},
       {CURLE_OK},
       206,
       "23456789",
       {{"Content-Range", "bytes 0-7/99"}}},
      {"missing content-range",
       Fault::no_content_range(),
       {"Range: bytes=2-"},
       {CURLE_OK},
       206,
       "23456789",
       {},
       {"Content-Range"}},
      {"chunked", Fault::chunked(3), {}, {CURLE_OK}, 200, ten, {{"Transfer-Encoding", "chunked"}}, {"Content-Length"}},
      {"close-delimited", Fault::remove_header("Content-Length"), {}, {CURLE_OK}, 200, ten, {{"Connection", "close"}}},
      {"throttled", Fault::throttle(3, 1ms), {}, {CURLE_OK}, 200, ten, {{"Content-Length", "10"}}},
      {"short body", Fault::short_body(4), {}, {CURLE_PARTIAL_FILE}, 200, "0123", {{"Content-Length", "10"}}},
      {"small chunks", Fault::chunked(2), {}, {CURLE_OK}, 200, ten},
      {"closed before headers", Fault::close_before_headers(), {}, {CURLE_GOT_NOTHING}, 0, ""},
      {"reset before headers", Fault::reset_before_headers(), {}, {CURLE_RECV_ERROR, CURLE_GOT_NOTHING}, 0, ""},
      {"stall before headers", Fault::stall_before_headers(), {}, {CURLE_OPERATION_TIMEDOUT}, 0, ""},
      {"stall mid-body", Fault::stall_after(4), {}, {CURLE_OPERATION_TIMEDOUT}, 200, "0123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server per case, since injected faults add up. Its destructor also releases the
    // answers that the stall cases leave held.
    HttpServer server;
    server.serve("/f", ten, {.etag = "\"v1\""});
    server.inject("/f", When::always(), c.fault);
    // The short time-out ends the two stall cases quickly. The throttled case fits well within it:
    // pieces of 3, 3, 3 and 1 bytes, 1 ms apart.
    auto answer = fetch(server.url("/f"), {.headers = c.request_headers, .timeout_ms = 300});
    EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), answer.code), c.codes.end()) << curl_easy_strerror(answer.code);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, c.body);
    for (const auto& header : c.expected_headers) {
      EXPECT_EQ(answer.header(header.name), header.value) << header.name;
    }
    for (const auto& name : c.absent_headers) {
      EXPECT_EQ(answer.header(name), std::nullopt) << name;
    }
  }
}

// The added header joins the server's own `Accept-Ranges`, so both values are seen in order. With
// chunks of 4 and a limit of 6, the payload is "0123" followed by "45".
TEST(HttpServer, CombinesFaultsOnOneAnswer) {
  HttpServer server;
  server.serve("/f", ten, {.etag = "\"v1\""});
  server.inject("/f", When::always(), Fault::add_header("Accept-Ranges", "none"));
  server.inject("/f", When::always(), Fault::chunked(4));
  server.inject("/f", When::always(), Fault::short_body(6));
  auto answer = fetch(server.url("/f"));
  EXPECT_EQ(answer.header_values("Accept-Ranges"), (std::vector<std::string>{"bytes", "none"}));
  EXPECT_EQ(answer.header("Transfer-Encoding"), "chunked");
  // The last chunk never comes: curl reports the broken chunked stream.
  EXPECT_NE(answer.code, CURLE_OK);
  // The limit of 6 counts payload only; chunk sizes and line ends are not part of it.
  EXPECT_EQ(answer.body, "012345");
}

TEST(HttpServer, ResetMidBodyBreaksTheTransfer) {
  HttpServer server;
  server.serve("/f", std::string(256 * 1024, 'a'));
  server.inject("/f", When::always(), Fault::reset_after(100 * 1024));
  auto answer = fetch(server.url("/f"));
  // A reset gives a receive error, whereas an orderly close at the same point would give
  // `CURLE_PARTIAL_FILE`. This is what separates `reset_after` from `short_body`.
  EXPECT_EQ(answer.code, CURLE_RECV_ERROR) << curl_easy_strerror(answer.code);
  EXPECT_EQ(answer.status, 200);
  // Bytes still in flight when the reset arrives may be dropped by the client's stack.
  EXPECT_LE(answer.body.size(), 100u * 1024);
}

TEST(HttpServer, FaultsApplyToTheChosenRequests) {
  HttpServer server;
  server.serve("/first", ten);
  server.serve("/nth", ten);
  server.serve("/ranged", ten);
  server.serve("/agent", ten);
  server.inject("/first", When::first(2), Fault::status(503));
  server.inject("/nth", When::nth({2}), Fault::status(500));
  server.inject("/ranged", When::ranged(), Fault::status(429));
  // Comparing an empty optional with a string gives false, so a request without the header is not
  // selected.
  server.inject("/agent", When::matching([](const HttpRequest& r) { return r.header("User-Agent") == "bad"; }),
                Fault::status(403));

  std::vector<long> first;
  std::vector<long> nth;
  // The two paths are requested in turn to show that numbers count per path: with one shared
  // count, `/nth` would see its second request at a different step.
  for (int i = 0; i < 3; ++i) {
    first.push_back(fetch(server.url("/first")).status);
    nth.push_back(fetch(server.url("/nth")).status);
  }
  EXPECT_EQ(first, (std::vector<long>{503, 503, 200}));
  EXPECT_EQ(nth, (std::vector<long>{200, 500, 200}));
  EXPECT_EQ(fetch(server.url("/ranged")).status, 200);
  EXPECT_EQ(fetch(server.url("/ranged"), {.headers = {"Range: bytes=1-"}}).status, 429);
  // A User-Agent in the header list takes the place of the one `fetch` sets by default.
  EXPECT_EQ(fetch(server.url("/agent"), {.headers = {"User-Agent: bad"}}).status, 403);
  EXPECT_EQ(fetch(server.url("/agent")).status, 200);

  server.inject_all(When::always(), Fault::status(502));
  // No route exists for this path, yet the answer is 502 and not 404: faults also reach unrouted
  // requests.
  EXPECT_EQ(fetch(server.url("/anything")).status, 502);
  server.clear_faults();
  // The 503 rule for `/first` covered only requests 1 and 2, so this 200 shows that the 502 for
  // every path is gone.
  EXPECT_EQ(fetch(server.url("/first")).status, 200);
}

// The futures are declared after the server and the gates, so they are destroyed first. Since the
// destructor of an `std::async` future waits for its task, an early exit from a failed assertion
// cannot leave a `fetch` using a destroyed server.
TEST(HttpServer, GatesHoldAnswersUntilOpened) {
  HttpServer server;
  server.serve("/before", ten);
  server.serve("/after", ten);
  Gate before;
  Gate after;
  server.inject("/before", When::always(), Fault::hold_before_headers(before));
  server.inject("/after", When::always(), Fault::hold_after(3, after));

  auto held_before = std::async(std::launch::async, [&] { return fetch(server.url("/before")); });
  auto held_after = std::async(std::launch::async, [&] { return fetch(server.url("/after")); });
  // Once both gates report a held answer, the counts below are certain to be 1, and no sleep is
  // needed.
  ASSERT_TRUE(before.wait_for_waiting(1));
  ASSERT_TRUE(after.wait_for_waiting(1));
  EXPECT_EQ(server.in_flight("/before"), 1u);
  EXPECT_EQ(server.in_flight("/after"), 1u);
  before.open();
  after.open();
  auto first = held_before.get();
  auto second = held_after.get();
  EXPECT_EQ(first.body, ten);
  EXPECT_EQ(second.body, ten);
  EXPECT_EQ(second.code, CURLE_OK);
  EXPECT_EQ(server.in_flight("/before"), 0u);
  EXPECT_EQ(before.waiting(), 0u);
}

// Covers the three ways an answer can be unfinished at the stop: nothing sent, held in mid-body,
// and waiting between throttled pieces.
TEST(HttpServer, StopReleasesStalledAnswersAndClosesConnections) {
  auto server = std::make_unique<HttpServer>();
  server->serve("/f", ten);
  server->inject("/f", When::first(1), Fault::stall_before_headers());
  server->inject("/f", When::nth({2}), Fault::stall_after(2));
  // Ten bytes at one every 10 s take far longer than the client's 30 s, so this answer cannot
  // complete by itself.
  server->inject("/f", When::nth({3}), Fault::throttle(1, 10s));
  std::vector<std::future<Fetched>> pending;
  for (int i = 1; i <= 3; ++i) {
    pending.push_back(std::async(std::launch::async, [&] { return fetch(server->url("/f"), {.timeout_ms = 30000}); }));
    // Waiting for request `i` before launching the next fixes which thread gets which number, and
    // so which fault.
    ASSERT_TRUE(server->wait_for_requests("/f", static_cast<std::uint64_t>(i)));
  }
  server->stop();
  for (auto& answer : pending) {
    // The 5 s limit is well below the client's 30 s time-out, so a result that is ready here was
    // ended by `stop()` and not by the client giving up.
    ASSERT_EQ(answer.wait_for(5s), std::future_status::ready);
    EXPECT_NE(answer.get().code, CURLE_OK);
  }
  // A repeated stop must do nothing harmful, and the destructor run by `reset()` makes yet another
  // call.
  server->stop();
  server.reset();
}

TEST(HttpServer, FollowsRedirectChainsAcrossServers) {
  HttpServer other;
  other.serve("/final", "arrived");
  other.redirect("/308", 308, "/final");
  HttpServer server;
  server.redirect("/start", 301, "/302");
  server.redirect("/302", 302, server.url("/303"));
  // The relative `307` is resolved against `/303` and becomes `/307`. The chain thus covers a root
  // path, an absolute URL, a relative name and a move to another port.
  server.redirect("/303", 303, "307");
  server.redirect("/307", 307, other.url("/308"));

  auto once = fetch(server.url("/start"));
  EXPECT_EQ(once.status, 301);
  EXPECT_EQ(once.header("Location"), "/302");

  auto followed = fetch(server.url("/start"), {.follow_redirects = true});
  EXPECT_EQ(followed.code, CURLE_OK);
  EXPECT_EQ(followed.status, 200);
  // libcurl discards the bodies of redirects it follows, so only the final body is collected.
  EXPECT_EQ(followed.body, "arrived");
  EXPECT_EQ(followed.effective_url, other.url("/final"));
  // The unfollowed request and the followed one both hit `/start`. The first stopped there, so the
  // later steps count one each.
  EXPECT_EQ(server.requests("/start"), 2u);
  for (const auto* path : {"/302", "/303", "/307"}) {
    EXPECT_EQ(server.requests(path), 1u) << path;
  }
  EXPECT_EQ(server.received("/303").at(0).method, "GET");
  EXPECT_EQ(other.requests("/308"), 1u);
  EXPECT_EQ(other.requests("/final"), 1u);
}

// The query is left out of the key, so `/f?a=1` and `/f` share one counter and are numbered 1 and
// 2. The 404 for `/other` is counted and recorded as well, giving three in total.
TEST(HttpServer, CountsAndRecordsRequests) {
  HttpServer server;
  server.serve("/f", ten, {.etag = "\"v1\""});
  fetch(server.url("/f?a=1"), {.headers = {"Range: bytes=3-", "If-Range: \"v1\""}});
  fetch(server.url("/f"), {.headers = {"User-Agent: probe/2"}});
  fetch(server.url("/other"));

  EXPECT_EQ(server.requests("/f"), 2u);
  EXPECT_EQ(server.requests("/other"), 1u);
  EXPECT_EQ(server.requests("/never"), 0u);
  EXPECT_EQ(server.in_flight("/f"), 0u);
  auto received = server.received("/f");
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].number, 1u);
  EXPECT_EQ(received[0].target, "/f?a=1");
  EXPECT_EQ(received[0].query, "a=1");
  EXPECT_EQ(received[0].header("range"), "bytes=3-");
  EXPECT_EQ(received[0].header("If-Range"), "\"v1\"");
  EXPECT_EQ(received[0].header("User-Agent"), "tervane-testkit");
  EXPECT_EQ(received[1].number, 2u);
  EXPECT_EQ(received[1].header("User-Agent"), "probe/2");
  EXPECT_EQ(received[1].header("Range"), std::nullopt);
  EXPECT_EQ(server.received().size(), 3u);
}

// libcurl keeps an idle connection inside its handle, so three requests on one handle need a
// single accept. After the cleanup, the next `fetch` uses a new handle and raises the count to 2.
TEST(HttpServer, KeepsConnectionsAlive) {
  HttpServer server;
  server.serve("/f", ten);
  CURL* handle = curl_easy_init();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(fetch(server.url("/f"), {.handle = handle}).body, ten);
  }
  curl_easy_cleanup(handle);
  EXPECT_EQ(server.connections_accepted(), 1u);

  fetch(server.url("/f"), {.headers = {"Connection: close"}});
  EXPECT_EQ(server.connections_accepted(), 2u);
}

TEST(HttpServer, ServesSixteenConnectionsAtOnce) {
  constexpr int count = 16;
  HttpServer server;
  const std::string body(1024 * 1024, 'z');
  server.serve("/f", body);
  Gate gate;
  server.inject("/f", When::always(), Fault::hold_before_headers(gate));
  std::vector<std::future<Fetched>> pending;
  for (int i = 0; i < count; ++i) {
    pending.push_back(std::async(std::launch::async, [&] { return fetch(server.url("/f")); }));
  }
  // Opening the gate before all 16 are held would let early answers finish before late requests
  // arrive, and the peak could then fall short of 16.
  ASSERT_TRUE(gate.wait_for_waiting(count));
  EXPECT_EQ(server.in_flight("/f"), static_cast<std::uint64_t>(count));
  gate.open();
  for (auto& answer : pending) {
    auto fetched = answer.get();
    EXPECT_EQ(fetched.code, CURLE_OK);
    EXPECT_EQ(fetched.body.size(), body.size());
  }
  EXPECT_EQ(server.peak_in_flight("/f"), static_cast<std::uint64_t>(count));
  EXPECT_EQ(server.in_flight("/f"), 0u);
}

TEST(HttpServer, ServesTlsWithTheTestAuthority) {
  TestAuthority authority;
  HttpServer server(authority);
  server.serve("/f", ten, {.etag = "\"v1\""});
  EXPECT_TRUE(server.tls());
  EXPECT_TRUE(server.url("/f").starts_with("https://127.0.0.1:"));

  auto trusted = fetch(server.url("/f"), {.headers = {"Range: bytes=8-"}, .ca_file = authority.ca_file().string()});
  EXPECT_EQ(trusted.code, CURLE_OK) << curl_easy_strerror(trusted.code);
  EXPECT_EQ(trusted.status, 206);
  EXPECT_EQ(trusted.body, "89");

  // `url()` yields the numeric address, so the address with the host name is put together by hand.
  auto by_name =
      fetch("https://localhost:" + std::to_string(server.port()) + "/f", {.ca_file = authority.ca_file().string()});
  EXPECT_EQ(by_name.code, CURLE_OK) << curl_easy_strerror(by_name.code);

  // A second authority has a CA of its own, which did not sign this server's certificate.
  TestAuthority stranger;
  auto untrusted = fetch(server.url("/f"), {.ca_file = stranger.ca_file().string()});
  EXPECT_EQ(untrusted.code, CURLE_PEER_FAILED_VERIFICATION);
  auto system_store = fetch(server.url("/f"));
  EXPECT_EQ(system_store.code, CURLE_PEER_FAILED_VERIFICATION);
  // Only the two accepted clients count. The other two ended the connection during the handshake,
  // before sending a request.
  EXPECT_EQ(server.requests("/f"), 2u);
}

// Each fault is tied to a request number, so one server covers both: the first answer stops after
// 4 of 10 bytes, and the second arrives whole in chunks of 3, 3, 3 and 1. The expected codes are
// those of the plain HTTP cases.
TEST(HttpServer, TlsFaultsBehaveAsInPlainMode) {
  TestAuthority authority;
  HttpServer server(authority);
  server.serve("/f", ten);
  server.inject("/f", When::nth({1}), Fault::short_body(4));
  server.inject("/f", When::nth({2}), Fault::chunked(3));
  auto short_answer = fetch(server.url("/f"), {.ca_file = authority.ca_file().string()});
  EXPECT_EQ(short_answer.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(short_answer.body, "0123");
  auto chunked = fetch(server.url("/f"), {.ca_file = authority.ca_file().string()});
  EXPECT_EQ(chunked.code, CURLE_OK);
  EXPECT_EQ(chunked.body, ten);
}

}  // namespace
}  // namespace tervane_testkit
