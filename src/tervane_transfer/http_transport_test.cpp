/*
 * Runs the HTTP transport, and the default one that also reads local files, against a local test
 * server that serves fixed routes and injects faults. A test sets up its routes and faults first,
 * then creates a transport, starts a request, waits for the answer and reads the body from it.
 * Failure can show at two points: in the answer itself, or later in the body after a good head, so
 * tests check the two apart. What the server recorded (requests, headers, accepted connections)
 * shows what really went over the wire, including that nothing was sent at all.
 */
#include "tervane_transfer/http_transport.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ranges>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/testing/bytes.hpp"

namespace tervane_transfer {
namespace {

using testing::pattern;

using tervane_testkit::Fault;
using tervane_testkit::HttpResponse;
using tervane_testkit::HttpServer;
using tervane_testkit::When;

// The whole body, or the first error.
std::expected<std::string, TransportError> drain(Body& body) {
  // `next` gives two layers: an empty optional ends the body, and an item that holds an error
  // means the body broke. On an error the text read so far is dropped, so a caller never mistakes
  // a part for the whole.
  std::string text;
  while (auto item = body.next()) {
    if (!*item) return std::unexpected(item->error());
    text.append((*item)->begin(), (*item)->end());
  }
  return text;
}

// Creation is taken to succeed here: libcurl is loaded by the first request, so a missing library
// would show up as that request's error.
HttpTransport transport(HttpTransportOptions options = {}) { return *HttpTransport::create(std::move(options)); }

// Threads of this process with the given name; the sanitizers start helper threads of their own.
std::ptrdiff_t threads_named(std::string_view name) {
  // Linux lists a process's threads under /proc/self/task, with the name in `comm`, which holds at
  // most 15 bytes. A longer name would be cut there and never match.
  std::ptrdiff_t count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    // A thread that ends during the walk leaves no line to read and is not counted.
    if (std::getline(comm, line) && line == name) ++count;
  }
  return count;
}

TEST(HttpTransport, StartsItsDriverThreadOnTheFirstRequestAndSharesItWithItsCopies) {
  HttpTransportOptions options;
  // The name is used by this test alone, so drivers of other transports in the same process do not
  // enter the count.
  options.thread_name = "http-driver-1";
  auto http = transport(std::move(options));
  // The copy is made before any request and used through the base class; both objects hold the
  // same `start_` pointer, which is what lets them share one driver.
  const std::shared_ptr<const Transport> copy = std::make_shared<HttpTransport>(http);
  EXPECT_EQ(threads_named("http-driver-1"), 0);
  // Nothing listens on port 1: the request fails, but only after the driver started.
  auto refused = copy->get("http://127.0.0.1:1/").wait();
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().retryable) << refused.error().message;
  EXPECT_EQ(threads_named("http-driver-1"), 1);
  // The request now goes through the original. A driver of its own would raise the count below to
  // 2.
  EXPECT_FALSE(http.get("http://127.0.0.1:1/").wait());
  EXPECT_EQ(threads_named("http-driver-1"), 1);
}

TEST(HttpTransport, answers_any_status_with_lower_case_headers_and_its_body) {
  HttpServer server;
  server.serve("/a.bin", "hello", {.etag = "\"v1\""});
  // The value of `X-Odd` ends in two bytes outside ASCII. The answer must leave out that header
  // alone and keep `X-Fine` beside it.
  server.route("GET", "/gone",
               HttpResponse::text(404, "nope").with_header("X-Odd", "caf\xC3\xA9").with_header("X-Fine", "yes"));
  // No route exists for this path; the fault supplies the answer. A 503 still counts as an answer,
  // not as a transport error, so judging the status is up to the caller.
  server.inject("/busy", When::always(), Fault::status(503));
  auto http = transport();

  auto ok = http.get(server.url("/a.bin")).wait();
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->content_length, 5u);
  EXPECT_EQ(ok->url, server.url("/a.bin"));
  // Lookup ignores case: the names are stored in lower case, as the loop below checks, yet `ETag`
  // finds its value.
  EXPECT_EQ(ok->header("ETag"), "\"v1\"");
  for (const auto& [name, value] : ok->headers)
    EXPECT_EQ(name, [&] {
      std::string lower = name;
      // The cast to unsigned char is needed because `std::tolower` is undefined for negative
      // values other than EOF, and plain char may be signed.
      for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return lower;
    }());
  EXPECT_EQ(drain(ok->body), "hello");

  auto missing = http.get(server.url("/gone")).wait();
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_FALSE(missing->header("x-odd"));  // not visible ASCII
  EXPECT_EQ(missing->header("X-FINE"), "yes");
  EXPECT_EQ(drain(missing->body), "nope");

  auto busy = http.get(server.url("/busy")).wait();
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->status, 503);
}

TEST(HttpTransport, sends_its_identity_and_range_headers) {
  HttpServer server;
  server.serve("/f", pattern(300), {.etag = "\"v1\""});
  auto http = transport({.user_agent = "Tervanex/0.2.4"});
  // The end of a range is exclusive here but inclusive in the HTTP header: 100 and 200 ask for
  // `bytes=100-199`, which is 100 bytes.
  auto closed = http.get_range(server.url("/f"), 100, 200, std::nullopt).wait();
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->status, 206);
  EXPECT_EQ(drain(closed->body), pattern(300).substr(100, 100));
  // Without an end the range runs to the last byte, so 200 of the 300 bytes come back. The entity
  // tag goes out as `if-range`, which tells a server to send the part only while the tag still
  // matches.
  auto open = http.get_range(server.url("/f"), 100, std::nullopt, "\"v1\"").wait();
  ASSERT_TRUE(open);
  EXPECT_EQ(drain(open->body), pattern(300).substr(100));

  const auto requests = server.received("/f");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("range"), "bytes=100-199");
  EXPECT_FALSE(requests[0].header("if-range"));
  EXPECT_EQ(requests[1].header("range"), "bytes=100-");
  EXPECT_EQ(requests[1].header("if-range"), "\"v1\"");
  for (const auto& request : requests) {
    EXPECT_EQ(request.header("user-agent"), "Tervanex/0.2.4");
    EXPECT_EQ(request.header("accept"), "*/*");
    // Offering an encoding would let the server compress the body, and byte ranges would then no
    // longer count raw bytes.
    EXPECT_FALSE(request.header("accept-encoding"));
  }
}

TEST(HttpTransport, follows_redirects_unless_asked_not_to) {
  HttpServer server;
  server.serve("/final", "landed");
  server.redirect("/moved", 302, "/final");
  auto http = transport();

  // The 302 itself comes back as the answer, with its `location` exactly as the server sent it,
  // not resolved against the request's URL.
  auto first = http.send_no_redirect(HttpRequest{HttpMethod::Get, server.url("/moved"), {}, std::nullopt}).wait();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 302);
  EXPECT_EQ(first->header("location"), "/final");

  auto followed = http.send(HttpRequest{HttpMethod::Get, server.url("/moved"), {}, std::nullopt}).wait();
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->status, 200);
  // The answer reports the URL it finally came from. The relative `/final` has been resolved
  // against the server's address.
  EXPECT_EQ(followed->url, server.url("/final"));
  EXPECT_EQ(drain(followed->body), "landed");
}

TEST(HttpTransport, refuses_redirects_to_other_schemes_and_endless_redirects) {
  HttpServer server;
  // Following this would turn a web request into a read of a local file, so the redirect has to
  // fail the request for good.
  server.redirect("/local", 302, "file:///etc/passwd");
  server.redirect("/loop", 302, "/loop");
  auto http = transport();
  auto local = http.get(server.url("/local")).wait();
  ASSERT_FALSE(local);
  EXPECT_FALSE(local.error().retryable);
  auto loop = http.get(server.url("/loop")).wait();
  ASSERT_FALSE(loop);
  EXPECT_FALSE(loop.error().retryable);
  // The first request plus 10 followed redirects make 11; the next redirect is over the limit and
  // is never requested.
  EXPECT_EQ(server.requests("/loop"), 11u);
}

TEST(HttpTransport, sends_methods_bodies_and_headers_in_order) {
  HttpServer server;
  // The answer spells out the method, body and content type the server saw, with "-" for a missing
  // type, so one string comparison covers all three.
  server.route("*", "/echo", [](const tervane_testkit::HttpRequest& r) {
    return HttpResponse::text(200, r.method + " " + r.body + " " + r.header("content-type").value_or("-"));
  });
  auto http = transport();
  auto posted = http.post_json(server.url("/echo"), Bytes{'{', '}'}).wait();
  ASSERT_TRUE(posted);
  EXPECT_EQ(drain(posted->body), "POST {} application/json");

  // The two names differ only in case. They must stay two headers in the given order, neither
  // merged nor replaced by the later one. The "-" in the answer shows that a body alone brings no
  // content type with it.
  auto put =
      http.send(HttpRequest{HttpMethod::Put, server.url("/echo"), {{"X-A", "1"}, {"x-a", "2"}}, Bytes{'b'}}).wait();
  ASSERT_TRUE(put);
  EXPECT_EQ(drain(put->body), "PUT b -");
  EXPECT_EQ(server.received("/echo").back().header_values("x-a"), (std::vector<std::string>{"1", "2"}));

  auto deleted = http.send(HttpRequest{HttpMethod::Delete, server.url("/echo"), {}, std::nullopt}).wait();
  ASSERT_TRUE(deleted);
  // The two spaces stand around an empty body.
  EXPECT_EQ(drain(deleted->body), "DELETE  -");
}

// Finished requests' handles serve later ones: nothing of an earlier request may ride along.
TEST(HttpTransport, LaterRequestsCarryNothingOfEarlierOnes) {
  HttpServer server;
  server.route("*", "/echo", [](const tervane_testkit::HttpRequest& r) {
    return HttpResponse::text(200, r.method + " [" + r.body + "] " + r.header("x-a").value_or("-") + " " +
                                       r.header("content-type").value_or("-"));
  });
  server.redirect("/moved", 302, "/echo");
  auto http = transport();
  // Each answer is let go before the next request, which then gets its handle.
  const auto ask = [&](const HttpRequest& request, bool follow) {
    // `answer` is local to the lambda, so it is destroyed on return and its handle is free before
    // the next call.
    auto answer = (follow ? http.send(request) : http.send_no_redirect(request)).wait();
    if (!answer) return answer.error().message;
    return std::to_string(answer->status) + " " + drain(answer->body).value_or("?");
  };
  // Repeating the round also puts the PUT after a GET that followed a redirect, so leftovers are
  // looked for in both directions.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(ask({HttpMethod::Put, server.url("/echo"), {{"X-A", "1"}, {"Content-Type", "a/b"}}, Bytes{'b'}}, true),
              "200 PUT [b] 1 a/b");
    // Just the status is compared, since the text of a redirect's body does not matter here. Were
    // the follow setting kept from the PUT before, this would read 200.
    EXPECT_EQ(ask({HttpMethod::Get, server.url("/moved"), {}, std::nullopt}, false).substr(0, 3), "302");
    // Were the setting kept from the request before, this would stay at 302. The method, body and
    // both headers of the PUT must be gone as well.
    EXPECT_EQ(ask({HttpMethod::Get, server.url("/moved"), {}, std::nullopt}, true), "200 GET [] - -");
  }
}

TEST(HttpTransport, refuses_header_names_that_are_not_tokens_and_values_with_line_breaks) {
  HttpServer server;
  server.serve("/x", "x");
  auto http = transport();
  // A line break in a value would start a header of its own, as `x-injected` tries to. The last
  // value is built with an explicit length because a plain literal would end at its NUL byte and
  // pass as "v".
  const std::vector<std::pair<std::string, std::string>> bad = {{"bad name", "v"}, {"", "v"},
                                                                {"x-a:", "v"},     {"x-a", "v\r\nx-injected: 1"},
                                                                {"x-a", "v\n"},    {"x-a", std::string("v\0w", 3)}};
  for (const auto& header : bad) {
    auto result = http.send(HttpRequest{HttpMethod::Get, server.url("/x"), {header}, std::nullopt}).wait();
    ASSERT_FALSE(result) << header.first;
    EXPECT_FALSE(result.error().retryable);
  }
  // The URL goes into the request line, so line breaks in it could add headers in the same way.
  auto split = http.get(server.url("/x") + "\r\nx-injected: 1").wait();
  ASSERT_FALSE(split);
  EXPECT_FALSE(split.error().retryable);
  // The refusals happen before anything is sent: the server saw none of the requests.
  EXPECT_EQ(server.requests("/x"), 0u);
}

TEST(HttpTransport, classifies_failures_without_an_answer_and_broken_bodies) {
  auto http = transport();
  std::string refused_url;
  {
    // The server lives just long enough to lend its port. Once it is gone the connection is
    // refused, which may pass, so the error is worth another try.
    HttpServer gone;
    refused_url = gone.url("/x");
  }
  auto refused = http.get(refused_url).wait();
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().retryable) << refused.error().message;

  auto nonsense = http.get("not a url").wait();
  ASSERT_FALSE(nonsense);
  EXPECT_FALSE(nonsense.error().retryable);

  HttpServer server;
  server.serve("/cut", pattern(100000));
  server.serve("/short", pattern(1000));
  server.serve("/closed", "x");
  server.inject("/cut", When::always(), Fault::reset_after(5000));
  server.inject("/short", When::always(), Fault::short_body(600));
  server.inject("/closed", When::always(), Fault::close_before_headers());
  // Both paths deliver a good head and then fewer bytes than promised (5000 of 100000, 600 of
  // 1000). The request therefore succeeds and the failure has to come from the body, not pass as
  // an early end.
  for (const char* path : {"/cut", "/short"}) {
    auto response = http.get(server.url(path)).wait();
    ASSERT_TRUE(response) << path;
    auto body = drain(response->body);
    ASSERT_FALSE(body) << path;
    EXPECT_TRUE(body.error().retryable);
  }
  auto closed = http.get(server.url("/closed")).wait();
  ASSERT_FALSE(closed);
  EXPECT_FALSE(closed.error().retryable) << closed.error().message;
}

TEST(HttpTransport, slow_reader_gets_every_byte_in_order_through_a_small_buffer) {
  HttpServer server;
  // This is 48 buffers of 64 KiB plus 17 bytes, so the connection has to pause and resume many
  // times, and the body does not end on a buffer boundary.
  const auto body = pattern(3 * 1024 * 1024 + 17);
  server.serve("/big", body);
  auto http = transport({.ca_file = std::nullopt, .body_buffer = 64 * 1024});
  auto response = http.get(server.url("/big")).wait();
  ASSERT_TRUE(response);
  std::string got;
  while (auto item = response->body.next()) {
    ASSERT_TRUE(*item);
    got.append((*item)->begin(), (*item)->end());
    if (got.size() % 7 == 0) std::this_thread::yield();
  }
  EXPECT_EQ(got.size(), body.size());
  // Compared as a plain condition so that a mismatch does not print megabytes of text.
  EXPECT_TRUE(got == body);
}

// A reader that asks for the rest of the body in its own buffer gets it whole, after what it took
// in chunks and what waited in the paused connection's buffer; past its limit it gets what came
// so far at once, and a broken body still fails.
TEST(HttpTransport, GatheredBodiesArriveWholeInTheReadersBuffer) {
  HttpServer server;
  const auto body = pattern(3 * 1024 * 1024 + 17);
  server.serve("/big", body);
  server.serve("/cut", pattern(100000));
  server.inject("/cut", When::always(), Fault::reset_after(5000));
  auto http = transport({.ca_file = std::nullopt, .body_buffer = 64 * 1024});

  auto response = http.get(server.url("/big")).wait();
  ASSERT_TRUE(response);
  auto first = response->body.next();
  ASSERT_TRUE(first && *first);
  // Gathering covers just what comes after this chunk, so the chunk is kept here and the rest is
  // appended to it later.
  std::string got((*first)->begin(), (*first)->end());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the buffer fills and the connection pauses
  Bytes document;
  // With room for the whole body up front the buffer need not grow, so the address taken next must
  // still hold when it comes back. That shows the reader's own memory was filled, not a copy.
  document.reserve(body.size());
  const auto* reserved = document.data();
  EXPECT_FALSE(response->body.gather(std::move(document), body.size()));
  auto rest = response->body.next();
  ASSERT_TRUE(rest && *rest);
  EXPECT_EQ((*rest)->data(), reserved);
  got.append((*rest)->begin(), (*rest)->end());
  EXPECT_TRUE(got == body);
  // The gathered rest came as a single item, and the body ends right after it.
  EXPECT_FALSE(response->body.next());

  auto limited = http.get(server.url("/big")).wait();
  ASSERT_TRUE(limited);
  EXPECT_FALSE(limited->body.gather({}, 100 * 1024));
  auto part = limited->body.next();
  ASSERT_TRUE(part && *part);
  // The limit is noticed once it is passed, so the part holds somewhat more than 102400 bytes. A
  // caller must allow for that excess.
  EXPECT_GT((*part)->size(), 100u * 1024);
  EXPECT_LT((*part)->size(), body.size());

  auto cut = http.get(server.url("/cut")).wait();
  ASSERT_TRUE(cut);
  EXPECT_FALSE(cut->body.gather({}, 1 << 20));
  auto broken = drain(cut->body);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().retryable);
}

// Polls until the body ends or fails (never a chunk once it is written through).
BodyPoll until_done(Body& body) {
  // The loop has no deadline of its own. An unexpected chunk is recorded as a test failure and
  // then returned, since any state but `Pending` ends the wait.
  for (;;) {
    auto item = body.poll();
    EXPECT_NE(item.state, BodyPoll::State::Chunk);
    if (item.state != BodyPoll::State::Pending) return item;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A file that cannot be opened reads as an empty string, which then fails the comparison with a
// body that is not empty.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A body written through goes into the reader's file after what the reader took in chunks and
// what waited in the paused connection's buffer; it stops past its limit, fails with the file's
// refusal, and nothing more reaches the file once the body is dropped.
TEST(HttpTransport, BodiesWrittenThroughLandInTheReadersFile) {
  namespace fs = std::filesystem;
  tervane_testkit::TempDir dir;
  HttpServer server;
  const auto body = pattern(3 * 1024 * 1024 + 17);
  server.serve("/big", body);
  server.serve("/slow", body);
  // The slow delivery keeps most of the body still to come when the last block below drops it.
  server.inject("/slow", When::always(), Fault::throttle(64 * 1024, std::chrono::milliseconds(10)));
  auto http = transport({.ca_file = std::nullopt, .body_buffer = 64 * 1024});
  const auto open_file = [](const fs::path& path) { return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644); };

  {
    auto response = http.get(server.url("/big")).wait();
    ASSERT_TRUE(response);
    auto first = response->body.next();
    ASSERT_TRUE(first && *first);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the buffer fills and the connection pauses
    const int fd = open_file(dir.path() / "whole");
    ASSERT_GE(fd, 0);
    // The reader stores its own chunk at offset 0, and writing through then starts right behind
    // it. A wrong offset would leave a gap or overwrite the chunk.
    ASSERT_EQ(::pwrite(fd, (*first)->data(), (*first)->size(), 0), static_cast<ssize_t>((*first)->size()));
    ASSERT_TRUE(response->body.write_through(fd, (*first)->size(), body.size()));
    const auto end = until_done(response->body);
    EXPECT_EQ(end.state, BodyPoll::State::End);
    // `written` counts the bytes written through, without the chunk the reader stored itself.
    EXPECT_EQ(end.written, body.size() - (*first)->size());
    ::close(fd);
    EXPECT_TRUE(read_file(dir.path() / "whole") == body);
  }
  {
    auto response = http.get(server.url("/big")).wait();
    ASSERT_TRUE(response);
    const int fd = open_file(dir.path() / "limited");
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(response->body.write_through(fd, 0, 100 * 1024));
    const auto cut = until_done(response->body);
    // Passing the limit fails the body here, unlike gathering, which hands over what it has. The
    // bytes already written stay in the file.
    EXPECT_EQ(cut.state, BodyPoll::State::Failed);
    EXPECT_GT(cut.written, 100u * 1024);
    EXPECT_LT(cut.written, body.size());
    ::close(fd);
    // The count and the file agree even after a failure, so a caller can tell from `written` how
    // far the file is filled.
    EXPECT_EQ(fs::file_size(dir.path() / "limited"), cut.written);
  }
  {
    auto response = http.get(server.url("/big")).wait();
    ASSERT_TRUE(response);
    // /dev/full opens normally but refuses writes with "no space left", so the failure comes from
    // the file and not from the network.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(response->body.write_through(fd, 0, body.size()));
    const auto refused = until_done(response->body);
    ::close(fd);
    EXPECT_EQ(refused.state, BodyPoll::State::Failed);
    EXPECT_EQ(refused.write_error, std::errc::no_space_on_device);
    // Asking the server again would not help a full disk.
    EXPECT_FALSE(refused.error.retryable);
  }
  {
    auto response = http.get(server.url("/slow")).wait();
    ASSERT_TRUE(response);
    const int fd = open_file(dir.path() / "dropped");
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(response->body.write_through(fd, 0, body.size()));
    while (response->body.poll().written < 256 * 1024) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Assigning an empty body drops the old one. No write may follow once this returns, so the
    // size read next must already be final.
    response->body = Body();
    const auto kept = fs::file_size(dir.path() / "dropped");
    // Time for a late write to show. The file stays open meanwhile, because a write to a closed
    // descriptor would fail and go unnoticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(fs::file_size(dir.path() / "dropped"), kept);
    EXPECT_LT(kept, body.size());
    ::close(fd);
  }
}

TEST(HttpTransport, dropping_a_stalled_request_or_body_ends_it) {
  HttpServer server;
  server.serve("/stall", pattern(1000));
  server.serve("/hold", pattern(1000));
  server.serve("/after", "fine");
  server.inject("/stall", When::always(), Fault::stall_after(100));
  server.inject("/hold", When::always(), Fault::stall_before_headers());
  auto http = transport();
  {
    auto response = http.get(server.url("/stall")).wait();
    ASSERT_TRUE(response);
    auto first = response->body.next();
    // One chunk has arrived and the remaining 900 bytes never will. Leaving the scope drops the
    // body in the middle of its transfer.
    ASSERT_TRUE(first && *first);
  }
  {
    auto pending = http.get(server.url("/hold"));
    // Waiting until the server has the request makes sure the drop hits one in flight, not one
    // still queued.
    ASSERT_TRUE(server.wait_for_requests("/hold", 1));
    EXPECT_FALSE(pending.poll());
  }
  // The driver must still serve new requests after both drops; one stuck on a stalled connection
  // would hang here.
  auto after = http.get(server.url("/after")).wait();
  ASSERT_TRUE(after);
  EXPECT_EQ(drain(after->body), "fine");
}

TEST(HttpTransport, trusts_only_the_authority_it_is_given) {
  tervane_testkit::TestAuthority authority;
  HttpServer server(authority);
  server.serve("/s", "secret");
  auto trusting = transport({.ca_file = authority.ca_file()});
  auto ok = trusting.get(server.url("/s")).wait();
  ASSERT_TRUE(ok) << ok.error().message;
  EXPECT_EQ(drain(ok->body), "secret");

  tervane_testkit::TestAuthority stranger;
  // The server is the same as before, but its certificate comes from an authority this transport
  // does not know. Trying again cannot change that, so the error is final.
  auto wary = transport({.ca_file = stranger.ca_file()});
  auto refused = wary.get(server.url("/s")).wait();
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().retryable) << refused.error().message;
}

// "rebind.invalid" never resolves: only a pin takes a request to the server, and only the request
// that carries it. The server answers with the Host header it was sent.
TEST(HttpTransport, PinnedRequestsConnectAtTheirAddressesAndNoOtherRequestDoes) {
  HttpServer server;
  server.route("GET", "/x", [](const tervane_testkit::HttpRequest& r) {
    return HttpResponse::text(200, r.header("host").value_or("-"));
  });
  // The relative target keeps the host `rebind.invalid`, so the pin has to hold for the redirected
  // request too.
  server.redirect("/moved", 302, "/x");
  const std::string port = std::to_string(server.port());
  const std::string rebind = "rebind.invalid:" + port;
  const std::string local = "localhost:" + port;
  auto http = transport();
  const struct {
    std::string where;  // host, port and path
    std::vector<std::string> pin;
    std::string outcome;  // the Host the server saw, or how the request failed
  } cases[] = {
      {rebind + "/x", {"127.0.0.1"}, rebind},
      // The same transport, its connection to the pin still open, and no pin.
      {rebind + "/x", {}, "unreached"},
      {rebind + "/moved", {"127.0.0.1"}, rebind},
      // Nothing listens at ::1 here: the next address is tried.
      {rebind + "/x", {"::1", "127.0.0.1"}, rebind},
      {rebind + "/x", {}, "unreached"},
      // Nor does a pinned request take the open connection of an unpinned one (the server
      // listens on 127.0.0.1 alone).
      {local + "/x", {}, local},
      {local + "/x", {"127.0.0.2"}, "unreached"},
      {rebind + "/x", {"rebind.invalid"}, "invalid pinned address: rebind.invalid"},
  };
  // The order of the cases matters: they share one transport, so a later case can meet connections
  // that earlier ones left open.
  for (const auto& c : cases) {
    HttpRequest request{HttpMethod::Get, "http://" + c.where, {}, std::nullopt};
    request.pinned_addresses = c.pin;
    auto answer = http.start(std::move(request)).wait();
    // The wording of a failed connection varies, so such failures become "unreached"; the message
    // for an invalid pin is compared in full.
    const std::string outcome = answer                                          ? drain(answer->body).value_or("?")
                                : answer.error().message.starts_with("invalid") ? answer.error().message
                                                                                : "unreached";
    EXPECT_EQ(outcome, c.outcome) << c.where << " pinned at " << c.pin.size();
  }
  // Four cases end in an answer: the first, the redirected one, the one with two addresses and the
  // unpinned `localhost`. The others must not reach the server at all.
  EXPECT_EQ(server.requests("/x"), 4u);
}

// The certificate is still checked for the URL's host, not for the address connected to.
TEST(HttpTransport, PinnedRequestsCheckTheCertificateOfTheirHost) {
  for (const bool named : {true, false}) {
    // The authority is trusted in both rounds, so the name alone decides. In the second round the
    // certificate names the address connected to, which must not be enough.
    const auto names = named ? std::vector<std::string>{"rebind.invalid"} : std::vector<std::string>{"127.0.0.1"};
    tervane_testkit::TestAuthority authority(names);
    HttpServer server(authority);
    server.serve("/s", "secret");
    auto http = transport({.ca_file = authority.ca_file()});
    HttpRequest request{
        HttpMethod::Get, "https://rebind.invalid:" + std::to_string(server.port()) + "/s", {}, std::nullopt};
    request.pinned_addresses = {"127.0.0.1"};
    auto answer = http.start(std::move(request)).wait();
    ASSERT_EQ(answer.has_value(), named) << (answer ? "answered" : answer.error().message);
    if (named) {
      EXPECT_EQ(drain(answer->body), "secret");
    }
  }
}

// A batch leaves its connections open for the next one, instead of letting the pool shrink as
// the batch drains (one answer after another) and paying for new connections and handshakes.
TEST(HttpTransport, keeps_a_drained_wave_of_connections_for_the_next_wave) {
  tervane_testkit::TestAuthority authority;
  HttpServer server(authority);
  server.serve("/wave", "x");
  constexpr std::size_t wave = 12;
  // One gate for each request of the first wave, and a last one shared by the whole second wave.
  std::vector<tervane_testkit::Gate> gates(wave + 1);
  // Requests are counted from 1, so gate 0 holds the first request to arrive and gate 11 the
  // twelfth.
  for (std::size_t i = 0; i < wave; ++i)
    server.inject("/wave", When::nth({i + 1}), Fault::hold_before_headers(gates[i]));
  server.inject("/wave", When::from(wave + 1), Fault::hold_before_headers(gates[wave]));
  auto http = transport({.ca_file = authority.ca_file()});

  std::vector<PendingResponse> pending;
  for (std::size_t i = 0; i < wave; ++i) pending.push_back(http.get(server.url("/wave")));
  // Every request is held before any answer, so each has needed a connection of its own.
  for (auto& gate : gates | std::views::take(wave)) ASSERT_TRUE(gate.wait_for_waiting(1));
  std::vector<bool> answered(wave, false);
  for (std::size_t released = 0; released < wave; ++released) {
    gates[released].open();
    // Opening a gate frees one request, but arrival order at the server may differ from the order
    // of `pending`, so all unanswered ones are polled until one is found.
    for (bool found = false; !found; std::this_thread::yield()) {
      for (std::size_t i = 0; i < wave && !found; ++i) {
        if (answered[i]) continue;
        if (auto response = pending[i].poll()) {
          ASSERT_TRUE(*response) << response->error().message;
          // Reading the body to its end finishes the request, so its connection goes idle while
          // the others are still held.
          EXPECT_EQ(drain((*response)->body), "x");
          answered[i] = found = true;
        }
      }
    }
  }

  ASSERT_EQ(server.connections_accepted(), wave);

  pending.clear();
  for (std::size_t i = 0; i < wave; ++i) pending.push_back(http.get(server.url("/wave")));
  // All 12 requests are held at the same time, so they need 12 connections at once; a few
  // connections used in turn could not get here.
  ASSERT_TRUE(gates[wave].wait_for_waiting(wave));
  gates[wave].open();
  for (auto& request : pending) {
    auto response = request.wait();
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(drain(response->body), "x");
  }
  // The count still stands at 12: the second wave opened no new connection and so paid for no new
  // TLS handshake.
  EXPECT_EQ(server.connections_accepted(), wave);
}

TEST(DefaultTransport, serves_file_urls_from_disk_whole_and_everything_else_over_http) {
  tervane_testkit::TempDir dir;
  const auto file = dir.write("local.bin", pattern(70000));
  const auto empty = dir.write("empty", "");
  HttpServer server;
  server.serve("/r", "remote");
  auto transport = *DefaultTransport::create();

  for (const std::string prefix : {"file://", "file://localhost"}) {
    // The range and the tag have no effect on a local file: the status is 200, not 206, and all
    // 70000 bytes come. Callers must look at the status before they treat a body as a part.
    auto local = transport.get_range(prefix + file.string(), 10, 20, "\"v\"").wait();
    ASSERT_TRUE(local) << local.error().message;
    EXPECT_EQ(local->status, 200);
    EXPECT_EQ(local->content_length, 70000u);
    EXPECT_FALSE(local->url);
    EXPECT_EQ(drain(local->body), pattern(70000));
  }
  auto nothing = transport.get("file://" + empty.string()).wait();
  ASSERT_TRUE(nothing);
  // The length of an empty file is known to be 0, which is not the same as an unknown length.
  EXPECT_EQ(nothing->content_length, 0u);
  EXPECT_EQ(drain(nothing->body), "");

  // The path exists on this computer, yet a URL that names another host must not be answered from
  // the local disk.
  auto foreign = transport.get("file://elsewhere" + file.string()).wait();
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().message, "invalid file URL");
  auto missing = transport.get("file://" + (dir.path() / "missing").string()).wait();
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().retryable);

  auto remote = transport.get(server.url("/r")).wait();
  ASSERT_TRUE(remote);
  EXPECT_EQ(drain(remote->body), "remote");
  // The file transport on its own turns down other schemes; sending them over HTTP is the work of
  // the default transport.
  EXPECT_EQ(FileTransport().get(server.url("/r")).wait().error().message, "unsupported local source scheme: http");
}

}  // namespace
}  // namespace tervane_transfer
