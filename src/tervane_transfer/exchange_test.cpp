/*
 * Exercises `exchange` through a real `HttpTransport` against local test servers. Each test first
 * sets up routes and, where needed, injected faults, then makes its exchanges and checks either
 * the reply or the kind of error. Stalls and cancellation are also checked by elapsed time, with
 * generous upper bounds so that a slow machine does not fail them.
 */
#include "tervane_transfer/exchange.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "tervane_testkit/http_server.hpp"
#include "tervane_transfer/http_transport.hpp"

namespace tervane_transfer {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tervane_testkit::Fault;
using tervane_testkit::HttpResponse;
using tervane_testkit::HttpServer;
using tervane_testkit::When;

// GoogleTest builds a new fixture for each test, so routes and faults do not carry over from one
// to the next.
class ExchangeTest : public ::testing::Test {
 protected:
  HttpRequest get(std::string_view path) const { return at(server.url(path)); }
  static HttpRequest at(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
  }

  HttpServer server;
  HttpTransport transport = *HttpTransport::create();
};

TEST_F(ExchangeTest, gives_any_status_with_its_headers_and_whole_body) {
  server.route("GET", "/missing", HttpResponse::text(404, "no such thing").with_header("X-Note", "kept"));
  auto reply = exchange(transport, get("/missing"), Clock::now() + 5s);
  ASSERT_TRUE(reply) << reply.error().message();
  EXPECT_EQ(reply->status, 404);
  EXPECT_EQ(reply->body, "no such thing");
  // The name differs in case from the one sent, so this passes only if the lookup ignores case.
  EXPECT_EQ(reply->header("x-NOTE"), "kept");
}

TEST_F(ExchangeTest, a_peer_that_stalls_before_or_inside_its_answer_ends_at_the_deadline) {
  server.serve("/head", std::string(1000, 'h'));
  server.serve("/body", std::string(1000, 'b'));
  // The two faults reach both waiting loops of `once`: the first stalls while the head is awaited,
  // the second after part of the body has arrived.
  server.inject("/head", When::always(), Fault::stall_before_headers());
  server.inject("/body", When::always(), Fault::stall_after(10));
  for (std::string_view path : {"/head", "/body"}) {
    // The deadline is counted from this same instant, so a time-out cannot measure less than 300
    // ms.
    const auto start = Clock::now();
    auto reply = exchange(transport, get(path), start + 300ms);
    const auto took = Clock::now() - start;
    ASSERT_FALSE(reply) << path;
    EXPECT_EQ(reply.error().kind, ExchangeError::Kind::TimedOut) << path;
    EXPECT_EQ(reply.error().message(), "the server did not answer in time");
    EXPECT_GE(took, 300ms) << path;
    EXPECT_LT(took, 3s) << path;
  }
}

TEST_F(ExchangeTest, a_body_above_the_limit_is_refused_announced_or_not) {
  server.serve("/announced", std::string(2048, 'a'));
  server.serve("/chunked", std::string(2048, 'c'));
  // A chunked answer states no length up front, so the limit has to be caught while the chunks are
  // being added up.
  server.inject("/chunked", When::always(), Fault::chunked(256));
  // Exactly at the limit: 1024 bytes must pass, since only more than `body_limit` is too large.
  server.serve("/exact", std::string(1024, 'e'));
  for (std::string_view path : {"/announced", "/chunked"}) {
    auto reply = exchange(transport, get(path), Clock::now() + 5s, {.body_limit = 1024});
    ASSERT_FALSE(reply) << path;
    EXPECT_EQ(reply.error().kind, ExchangeError::Kind::TooLarge) << path;
  }
  auto exact = exchange(transport, get("/exact"), Clock::now() + 5s, {.body_limit = 1024});
  ASSERT_TRUE(exact) << exact.error().message();
  EXPECT_EQ(exact->body.size(), 1024u);
}

TEST_F(ExchangeTest, error_bodies_can_be_left_unread) {
  server.route("GET", "/fail", HttpResponse::text(503, std::string(4096, 'x')).with_header("Retry-After", "3"));
  // The 4096-byte body is far above the limit of 16, yet the exchange succeeds, because an unread
  // body is not held against the limit.
  auto reply = exchange(transport, get("/fail"), Clock::now() + 5s, {.body_limit = 16, .error_bodies = false});
  ASSERT_TRUE(reply) << reply.error().message();
  EXPECT_EQ(reply->status, 503);
  EXPECT_EQ(reply->header("retry-after"), "3");
  EXPECT_TRUE(reply->body.empty());
}

TEST_F(ExchangeTest, a_cancellation_ends_a_stalled_exchange_at_once) {
  server.serve("/slow", "x");
  server.inject("/slow", When::always(), Fault::stall_before_headers());
  CancellationToken token;
  // Waits until the request has reached the server, so the cancellation hits an exchange already
  // under way. The thread is declared after the token and joins first when the test ends.
  std::jthread canceller([&] {
    (void)server.wait_for_requests("/slow", 1);
    token.cancel();
  });
  const auto start = Clock::now();
  auto reply = exchange(transport, get("/slow"), start + 30s, {.cancel = &token});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, ExchangeError::Kind::Cancelled);
  // Well below the 30 s deadline, which shows that the token and not the clock ended the exchange.
  EXPECT_LT(Clock::now() - start, 10s);

  // The token stays cancelled, so a further exchange with it fails at its first check.
  auto already = exchange(transport, get("/slow"), Clock::now() + 30s, {.cancel = &token});
  ASSERT_FALSE(already);
  EXPECT_EQ(already.error().kind, ExchangeError::Kind::Cancelled);
}

TEST_F(ExchangeTest, the_redirect_policy_follows_keeps_or_confines_redirects) {
  // A second server on the same host has another port, which is enough to make it another origin.
  HttpServer elsewhere;
  elsewhere.serve("/there", "elsewhere");
  server.serve("/here", "here");
  server.redirect("/local", 302, "/here");
  server.redirect("/away", 307, elsewhere.url("/there"));

  auto followed = exchange(transport, get("/away"), Clock::now() + 5s, {.redirects = Redirects::Follow});
  ASSERT_TRUE(followed) << followed.error().message();
  EXPECT_EQ(followed->body, "elsewhere");

  auto kept = exchange(transport, get("/away"), Clock::now() + 5s, {.redirects = Redirects::Keep});
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(kept->status, 307);
  EXPECT_EQ(kept->header("location"), elsewhere.url("/there"));

  auto local = exchange(transport, get("/local"), Clock::now() + 5s, {.redirects = Redirects::SameOrigin});
  ASSERT_TRUE(local) << local.error().message();
  EXPECT_EQ(local->body, "here");

  auto away = exchange(transport, get("/away"), Clock::now() + 5s, {.redirects = Redirects::SameOrigin});
  ASSERT_FALSE(away);
  EXPECT_EQ(away.error().kind, ExchangeError::Kind::RedirectedAway);
  // The text holds scheme, host and port only; the path `/there` is left out.
  EXPECT_EQ(away.error().text, "http://127.0.0.1:" + std::to_string(elsewhere.port()));
  EXPECT_EQ(elsewhere.requests("/there"), 1u);  // only the followed one
}

TEST_F(ExchangeTest, an_unreachable_server_is_an_error_with_the_transport_text) {
  // Taken while the server still runs, so the address is well formed and only the listener is gone
  // when it is used.
  const std::string url = server.url("/x");
  server.stop();
  auto reply = exchange(transport, at(url), Clock::now() + 5s);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, ExchangeError::Kind::Unreachable);
  // Holds even if the transport gives no text, because `message` then falls back to a fixed
  // sentence.
  EXPECT_FALSE(reply.error().message().empty());
}

}  // namespace
}  // namespace tervane_transfer
