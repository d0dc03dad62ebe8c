/*
 * Checks how translation requests retry, give up and read their answers, by sending them to a
 * local HTTP server with scripted faults. The fixture's exchange has fixed jitter and clock values
 * and a pause that records the wait instead of sleeping, so waits can be compared to the
 * millisecond. Request counts run on through a whole test, even across clear_faults, and later
 * expectations and fault numbers build on them. Adding or moving a request inside a test therefore
 * shifts the numbers after it.
 */
#include "tervane_core/content/translation/protocol.hpp"

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::content::translation {
namespace {

namespace tk = tervane_testkit;
namespace tt = tervane_transfer;
using namespace std::chrono_literals;

constexpr std::string_view edge_path = "/translate/translatetext";

class Protocol : public ::testing::Test {
 protected:
  Protocol() {
    exchange.endpoints = {server.base_url(), server.base_url(), server.base_url()};
    // Records the wait and returns true at once, so the next attempt follows without a real delay.
    exchange.pause = [this](std::chrono::milliseconds wait) {
      pauses.push_back(wait);
      return true;
    };
    // Shows up as the 7 ms in the expected waits of 507 ms and 1007 ms.
    exchange.jitter = [] { return std::uint8_t{7}; };
    // Lies in 2023, so the 2015 date that a busy answer sends below is already past.
    exchange.now = [] { return std::int64_t{1'700'000'000}; };
  }

  std::expected<tervane_json::Value, TranslationError> ask() {
    return protocol::request(exchange, server.url("/t"), tervane_json::Value(true));
  }

  tk::HttpServer server;
  tt::DefaultTransport transport = *tt::DefaultTransport::create();
  Exchange exchange{transport, {}};
  std::vector<std::chrono::milliseconds> pauses;
};

TEST_F(Protocol, RetriesBusyAnswersAsTheServerAsks) {
  server.route("POST", "/t", tk::HttpResponse::ok("[1]", "application/json"));
  // The wait the server asks for is used as it stands: 5 s, with no jitter added.
  server.inject("/t", tk::When::first(1), tk::Fault::status(503, "5"));
  ASSERT_TRUE(ask());
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{5s}));
  const auto sent = server.received("/t");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].body, "true");
  EXPECT_EQ(sent[1].header("Content-Type"), "application/json");

  server.clear_faults();
  // Two minutes is more than the request will wait, so the 503 comes back after one attempt and
  // the count goes from 2 to 3.
  server.inject("/t", tk::When::always(), tk::Fault::status(503, "120"));
  EXPECT_EQ(ask().error(), TranslationError::http(503));
  EXPECT_EQ(server.requests("/t"), 3u);

  server.clear_faults();
  pauses.clear();
  // Three requests are already counted, so the fourth is the first attempt of the next ask. Its
  // date is past, which gives a wait of 0 ms and still a retry.
  server.inject("/t", tk::When::nth({4}), tk::Fault::status(429, "Wed, 21 Oct 2015 07:28:00 GMT"));
  ASSERT_TRUE(ask());
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{0ms}));
  EXPECT_EQ(TranslationError::http(429).message(), "translation: Http(429)");
}

TEST_F(Protocol, NetworkFailuresAreTriedThreeTimes) {
  server.route("POST", "/t", tk::HttpResponse::ok("[1]", "application/json"));
  server.inject("/t", tk::When::always(), tk::Fault::close_before_headers());
  EXPECT_EQ(ask().error(), TranslationError::network());
  // The base doubles from 500 to 1000 ms and the jitter of 7 is added; no wait follows the third
  // failure.
  EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{507ms, 1007ms}));
  EXPECT_EQ(server.requests("/t"), 3u);
}

TEST_F(Protocol, FinalAnswersAreNotRetried) {
  server.route("POST", "/t", tk::HttpResponse::text(404, "no"));
  EXPECT_EQ(ask().error(), TranslationError::http(404));
  // The declared length is one byte over 4 MiB (4,194,304), which is enough to refuse the answer
  // although its body has two bytes.
  server.route("POST", "/t", tk::HttpResponse{200, {{"Content-Length", "4194305"}}, "[]"});
  EXPECT_EQ(ask().error(), TranslationError::too_large());
  // Sent in chunks, this answer declares no length, so the limit has to hold while reading. Spaces
  // before the 1 are valid JSON, which leaves size as the reason to fail.
  server.route("POST", "/t", tk::HttpResponse::ok(std::string(4'194'305, ' ') + "1"));
  server.inject("/t", tk::When::always(), tk::Fault::chunked());
  EXPECT_EQ(ask().error(), TranslationError::too_large());
  server.clear_faults();
  server.route("POST", "/t", tk::HttpResponse::ok("<html>"));
  EXPECT_EQ(ask().error(), TranslationError::protocol());
  EXPECT_EQ(server.requests("/t"), 4u);
  EXPECT_TRUE(pauses.empty());
}

TEST_F(Protocol, AStalledAnswerIsANetworkFailure) {
  // The deadline also bounds the attempt that answers, so it leaves room for a loaded machine.
  exchange.deadline = 400ms;
  server.route("POST", "/t", tk::HttpResponse::ok("[1]"));
  server.inject("/t", tk::When::first(1), tk::Fault::stall_before_headers());
  EXPECT_TRUE(ask());
  EXPECT_EQ(pauses.size(), 1u);
}

TEST_F(Protocol, RetryAfterReadsSecondsOrADate) {
  const std::int64_t now = 1'445'412'480;  // 2015-10-21 07:28:00 UTC
  EXPECT_EQ(protocol::retry_after("5", now), 5u);
  // A plus sign is taken, while a minus sign or a leading space makes the value unreadable.
  EXPECT_EQ(protocol::retry_after("+5", now), 5u);
  EXPECT_EQ(protocol::retry_after("-5", now), std::nullopt);
  EXPECT_EQ(protocol::retry_after(" 5", now), std::nullopt);
  // Too large for 64 bits: no value, rather than a wrapped or clamped number.
  EXPECT_EQ(protocol::retry_after("99999999999999999999", now), std::nullopt);
  EXPECT_EQ(protocol::retry_after("Wed, 21 Oct 2015 07:28:30 GMT", now), 30u);
  // 09:28:30 at +0200 is 07:28:30 UTC, 30 s after now; the weekday may be left out.
  EXPECT_EQ(protocol::retry_after("21 Oct 2015 09:28:30 +0200", now), 30u);
  // A past date means no wait, which differs from the impossible date below, which gives no value.
  EXPECT_EQ(protocol::retry_after("Wed, 21 Oct 2015 07:00:00 GMT", now), 0u);
  EXPECT_EQ(protocol::retry_after("Wed, 32 Oct 2015 07:00:00 GMT", now), std::nullopt);
  EXPECT_EQ(protocol::backoff(1, 255), 1255ms);
}

TEST_F(Protocol, EdgeKeepsTheSpacingOfEachText) {
  server.route("POST", std::string(edge_path), [](const tk::HttpRequest& request) {
    EXPECT_EQ(request.query, "to=zh-Hans&isEnterpriseClient=false");
    EXPECT_EQ(request.body, R"([" word ","x"])");
    return tk::HttpResponse::ok(
        R"([{"translations":[{"text":"词","to":"zh-Hans"}]},{"detected":1,"translations":[{"text":"  叉 ","to":"zh-Hans"}]}])");
  });
  // Spacing comes from the source text, not from the answer: " word " gets its two spaces back and
  // the padded answer for "x" is trimmed.
  EXPECT_EQ(protocol::edge(exchange, {" word ", "x"}).value(), (std::vector<std::string>{" 词 ", "叉"}));

  // In turn: a wrong target language, two translations for one text, one entry for two texts, and
  // a blank translation. One bad entry fails the whole answer.
  for (
      const char* answer :
      {R"([{"translations":[{"text":"词","to":"en"}]},{"translations":[{"text":"叉","to":"zh-Hans"}]}])",
       R"([{"translations":[{"text":"词","to":"zh-Hans"},{"text":"词","to":"zh-Hans"}]},{"translations":[{"text":"叉","to":"zh-Hans"}]}])",
       R"([{"translations":[{"text":"词","to":"zh-Hans"}]}])",
       R"([{"translations":[{"text":"  ","to":"zh-Hans"}]},{"translations":[{"text":"叉","to":"zh-Hans"}]}])"}) {
    server.route("POST", std::string(edge_path), tk::HttpResponse::ok(answer));
    EXPECT_EQ(protocol::edge(exchange, {" word ", "x"}).error(), TranslationError::protocol()) << answer;
  }
}

TEST_F(Protocol, SummaryAnswersAreTakenWholeOrNotAtAll) {
  // CurseForge ids go out as JSON numbers, so "abc" fails the call before a request is sent.
  EXPECT_FALSE(protocol::summaries(exchange, server.base_url(), Catalog::CurseForge, {"12", "abc"}));
  EXPECT_EQ(server.requests("/translate/curseforge"), 0u);

  server.route("POST", "/translate/curseforge", [](const tk::HttpRequest& request) {
    EXPECT_EQ(request.body, R"({"modid":[12,34]})");
    return tk::HttpResponse::ok(R"([{"modid":34,"original":"A mod","translated":"一个模组"}])");
  });
  // Project 12 is missing from the answer; that is no error, it is just absent from the map.
  auto answer = protocol::summaries(exchange, server.base_url(), Catalog::CurseForge, {"12", "34"});
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, (std::map<std::string, protocol::SummaryAnswer>{{"34", {"A mod", "一个模组"}}}));

  // In turn: an id that was not asked for, a repeated id, a missing translation, and an object in
  // place of the array.
  for (const char* body :
       {R"([{"project_id":"zz","original":"a","translated":"b"}])",
        R"([{"project_id":"aa","original":"a","translated":"b"},{"project_id":"aa","original":"a","translated":"b"}])",
        R"([{"project_id":"aa","original":"a"}])", R"({"aa":1})"}) {
    server.route("POST", "/translate/modrinth", tk::HttpResponse::ok(body));
    EXPECT_FALSE(protocol::summaries(exchange, server.base_url(), Catalog::Modrinth, {"aa", "bb"})) << body;
  }
  EXPECT_EQ(server.received("/translate/modrinth").front().body, R"({"project_ids":["aa","bb"]})");
}

}  // namespace
}  // namespace tervane_core::content::translation
