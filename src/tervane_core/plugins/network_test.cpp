/*
 * Exercises a plug-in's network access against a local HTTP server that records what reaches it.
 * One test checks which URLs are accepted at all; the others pair a manifest naming the permitted
 * hosts with a context that carries a deadline, then send requests through that context. Refusals
 * are told apart by error kind or exact text, and the server's counters show whether a request was
 * sent or stopped beforehand. The transport is shared by the tests, while each request test has
 * its own server, so counts do not mix.
 */
#include "tervane_core/plugins/network.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/http_server.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::plugins::network {
namespace {

using tervane_plugin_api::network::Bytes;
using tervane_plugin_api::plugin::Permission;
using tervane_plugin_api::plugin::PluginError;
using tervane_testkit::HttpResponse;
using tervane_testkit::HttpServer;

// The list passed here is the whole allow-list a request is checked against, since the manifest
// carries this one permission and no other.
Manifest allowing(std::vector<std::string> hosts) {
  Manifest manifest;
  manifest.id = "test.net";
  manifest.permissions.push_back(Permission{Permission::Network{std::move(hosts)}});
  return manifest;
}

std::shared_ptr<const tervane_transfer::Transport> transport() {
  // A function-local static is built on first use, once even with concurrent callers, and then
  // reused by every context.
  static auto shared =
      std::make_shared<const tervane_transfer::DefaultTransport>(*tervane_transfer::DefaultTransport::create());
  return shared;
}

tervane_transfer::SourceChain official() {
  return *tervane_transfer::SourceChain::create({std::make_shared<tervane_transfer::OfficialSource>()});
}

// The deadline is fixed here, not at the first request, so the ten seconds cover everything a test
// sends through one context. A negative `left` gives a context that is already too late, and a
// null chain one without sources. The Network is a temporary, so the context has to work after it
// is gone.
NetworkContext context_for(std::optional<tervane_transfer::SourceChain> chain = official(),
                           Clock::duration left = std::chrono::seconds(10)) {
  return Network(transport(), std::move(chain)).context(Clock::now() + left);
}

FetchRequest get(std::string url, std::vector<std::pair<std::string, std::string>> headers = {}) {
  FetchRequest request;
  request.url = std::move(url);
  request.headers = std::move(headers);
  return request;
}

TEST(HttpUrl, HttpsAnywhereButPlainHttpOnlyToLoopback) {
  EXPECT_TRUE(http_url("https://api.modrinth.com/v2/x"));
  EXPECT_EQ(http_url("HTTPS://API.Example.ORG/")->host, "api.example.org");
  EXPECT_TRUE(http_url("http://127.0.0.1:8080/x"));
  EXPECT_TRUE(http_url("http://localhost/x"));
  // Malformed and relative addresses get the same error kind as forbidden ones, and a user name in
  // the URL is refused even over HTTPS. The assertion comes first because error() may be read only
  // when there is no value.
  for (const char* refused : {"http://api.modrinth.com/v2/x", "ftp://api.modrinth.com/", "file:///etc/passwd",
                              "https://user@api.modrinth.com/", "https://u:p@api.modrinth.com/", "/relative", ""}) {
    auto url = http_url(refused);
    ASSERT_FALSE(url) << refused;
    EXPECT_TRUE(url.error().is(PluginError::Kind::PermissionDenied));
  }
}

TEST(Request, RefusesHostsNotListedAndMalformedRequests) {
  HttpServer server;
  server.serve("/x", "ok");
  const auto manifest = allowing({"127.0.0.1"});
  auto context = context_for();

  EXPECT_EQ(context.request(manifest, get(server.url("/x")))->body, (Bytes{'o', 'k'}));
  // Exact host match only: another name for the same peer is not the listed host.
  auto other = get("http://localhost:" + std::to_string(server.port()) + "/x");
  EXPECT_TRUE(context.request(manifest, other).error().is(PluginError::Kind::PermissionDenied));
  // The same context has just served this URL: permission comes from the manifest passed with each
  // request, not from the context.
  EXPECT_TRUE(context.request(Manifest{}, get(server.url("/x"))).error().is(PluginError::Kind::PermissionDenied));

  struct Case {
    std::pair<std::string, std::string> header;
    const char* error;
  };
  // The first three are refused for their form, a well-formed Content-Length included. The last
  // value is 16,385 bytes, one more than 16 KiB (16 x 1,024 = 16,384), and is refused for its
  // size.
  for (const auto& [header, error] :
       std::vector<Case>{{{"Content-Length", "3"}, "invalid request header"},
                         {{"x-a", "line\nbreak"}, "invalid request header"},
                         {{"bad name", "v"}, "invalid request header"},
                         {{"x-big", std::string(16'385, 'a')}, "request headers are larger than the limit"}}) {
    auto answer = context.request(manifest, get(server.url("/x"), {header}));
    ASSERT_FALSE(answer) << header.first;
    EXPECT_EQ(answer.error().to_string(), error);
  }
  EXPECT_TRUE(context.request(manifest, get(server.url("/x"), {{"x-a", "tab\tok"}})));

  // One byte more than 1 MiB (1,024 x 1,024 = 1,048,576).
  auto big = FetchRequest::json(server.url("/x"), std::string(1'048'577, 'a'));
  EXPECT_EQ(context.request(manifest, big).error().to_string(), "request body is larger than the limit");
  EXPECT_EQ(context_for(std::nullopt).request(manifest, get(server.url("/x"))).error().to_string(),
            "invalid mirror configuration");
}

TEST(Request, RedirectsStayWithinTheAllowedHostsAndRewritePosts) {
  HttpServer server;
  const auto manifest = allowing({"127.0.0.1"});
  // Echoes method and body, so the answer's text shows in what form a request arrived after its
  // redirect.
  server.route("*", "/end", [](const tervane_testkit::HttpRequest& request) {
    return HttpResponse::ok(request.method + ":" + request.body);
  });
  server.redirect("/see", 302, "/end");
  server.redirect("/keep", 307, "/end");
  server.redirect("/away", 302, "http://localhost:" + std::to_string(server.port()) + "/end");
  server.redirect("/loop", 302, "/loop");
  auto context = context_for();

  auto text = [](const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
  EXPECT_EQ(text(context.request(manifest, FetchRequest::json(server.url("/see"), "{}"))->body), "GET:");
  EXPECT_EQ(text(context.request(manifest, FetchRequest::json(server.url("/keep"), "{}"))->body), "POST:{}");
  // Each redirect target is checked against the allow-list again; being sent there by a permitted
  // host is not enough.
  EXPECT_TRUE(context.request(manifest, get(server.url("/away"))).error().is(PluginError::Kind::PermissionDenied));
  EXPECT_EQ(context.request(manifest, get(server.url("/loop"))).error().to_string(), "too many redirects");
  // The first request and ten followed redirects make 11; the eleventh 302 is not followed.
  EXPECT_EQ(server.requests("/loop"), 11u);
  // A 302 to a POST drops its content type with its body.
  const auto received = server.received("/end");
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.front().method, "GET");
}

TEST(Request, MirrorsServeHarmlessGetsAndTheLastStatusIsTheAnswer) {
  HttpServer server;
  const auto manifest = allowing({"127.0.0.1"});
  server.serve("/own/x", "own");
  server.route("GET", "/mirror/x", HttpResponse::text(404, "no"));
  // The mirror comes first in the chain and swaps the prefix, so /own/x is tried as /mirror/x
  // before the official address.
  auto chain = *tervane_transfer::SourceChain::create(
      {std::make_shared<tervane_transfer::PrefixMirror>(
           *tervane_transfer::PrefixMirror::create(server.url("/own/"), server.url("/mirror/"))),
       std::make_shared<tervane_transfer::OfficialSource>()});
  auto context = context_for(chain);

  auto answer = context.request(manifest, get(server.url("/own/x"), {{"accept", "*/*"}}));
  EXPECT_EQ(answer->status, 200);
  // The mirror was asked once and its 404 was passed over for the official 200.
  EXPECT_EQ(server.requests("/mirror/x"), 1u);
  // A request with any other header never goes to a mirror.
  EXPECT_EQ(context.request(manifest, get(server.url("/own/x"), {{"authorization", "k"}}))->status, 200);
  EXPECT_EQ(server.requests("/mirror/x"), 1u);

  server.route("GET", "/own/missing", HttpResponse::text(404, "gone"));
  // A 404 from the last source is an ordinary answer with that status, not an error.
  EXPECT_EQ(context.request(manifest, get(server.url("/own/missing")))->status, 404);
}

TEST(Request, AfterTheDeadlineFailsAtOnceAndMarksTheCall) {
  HttpServer server;
  server.serve("/x", "ok");
  auto context = context_for(official(), -std::chrono::seconds(1));
  auto answer = context.request(allowing({"127.0.0.1"}), get(server.url("/x")));
  ASSERT_FALSE(answer);
  EXPECT_TRUE(answer.error().is(PluginError::Kind::NetworkFailure));
  EXPECT_EQ(answer.error().to_string(), "plugin network deadline expired");
  // isolated_reading reads this flag to tell a late network call, which leaves the plug-in
  // running, from a plug-in that timed out.
  EXPECT_TRUE(context.expired()->load());
  EXPECT_EQ(server.requests("/x"), 0u);
}

TEST(Request, AStalledAnswerEndsAtTheDeadline) {
  HttpServer server;
  server.serve("/x", "ok");
  // The server takes the request but sends no headers, so only the 200 ms deadline can end the
  // wait.
  server.inject("/x", tervane_testkit::When::always(), tervane_testkit::Fault::stall_before_headers());
  auto context = context_for(official(), std::chrono::milliseconds(200));
  auto answer = context.request(allowing({"127.0.0.1"}), get(server.url("/x")));
  EXPECT_EQ(answer.error().to_string(), "plugin network deadline expired");
  EXPECT_TRUE(context.expired()->load());
}

}  // namespace
}  // namespace tervane_core::plugins::network
