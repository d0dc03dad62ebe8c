/*
 * Runs the translation service end to end against three local servers, for the Edge endpoint, the
 * mirror and the site, with its cache in a temporary directory. The tests count requests to tell a
 * cached answer from a fetched one and read the cache directly to see what a job stored. A manual
 * clock drives expiry, and faults that hold an answer back keep a job running while it is
 * cancelled.
 */
#include "tervane_core/content/translation/translation_service.hpp"

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/fake_translator.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"

// NOLINTBEGIN(bugprone-unchecked-optional-access): the tests read answers they asserted or built themselves
namespace tervane_core::content::translation {
namespace {

namespace tk = tervane_testkit;
namespace tt = tervane_transfer;
using namespace std::chrono_literals;

const std::string translate_path = "/translate/translatetext";

// The Edge endpoint: every text comes back as "译" and the text, with its spacing dropped.
tk::HttpResponse translate(const tk::HttpRequest& request) {
  return tk::edge_translation(request, [](const std::string& text) { return "译" + text; });
}

// Counts the texts in one request, as its body is a JSON array with one element for each.
std::size_t texts_sent(const tk::HttpRequest& request) { return tervane_json::parse(request.body)->size(); }

class Translation : public ::testing::Test {
 protected:
  Translation() { server.route("POST", translate_path, translate); }

  TranslationOptions options() {
    TranslationOptions out;
    out.endpoints = {server.base_url(), mirror.base_url(), site.base_url()};
    // Retries go on at once instead of sleeping.
    out.adjust = [](Exchange& exchange) { exchange.pause = [](std::chrono::milliseconds) { return true; }; };
    return out;
  }

  // Order matters here: service comes last because options() reads the addresses of the three
  // servers and the service refers to the clock.
  tk::TempDir dir;
  tk::HttpServer server;
  tk::HttpServer mirror;
  tk::HttpServer site;
  tt::DefaultTransport transport = *tt::DefaultTransport::create();
  ManualClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000))};
  TranslationService service{dir.path(), options(), clock};
};

TEST_F(Translation, ABodyIsTranslatedOnceThenComesFromTheCache) {
  auto first = service.body(transport, "src", "p", "Hello *world*", TextFormat::Markdown);
  ASSERT_TRUE(first);
  // The body has two pieces, "Hello " and "world". The fake translator drops the space after
  // Hello, and the service puts it back.
  EXPECT_EQ(*first, (TranslatedDocument{"<html><p>译Hello <em>译world</em></p>\n</html>", false}));
  auto second = service.body(transport, "src", "p", "Hello *world*", TextFormat::Markdown);
  EXPECT_EQ(second, first);
  // Both pieces went out in one request, and the second call sent none.
  EXPECT_EQ(server.requests(translate_path), 1u);
  // Another project's entry is its own.
  EXPECT_TRUE(service.body(transport, "src", "q", "Hello *world*", TextFormat::Markdown));
  EXPECT_EQ(server.requests(translate_path), 2u);
}

TEST_F(Translation, BodiesUpToTwoMebibytesAreTaken) {
  std::string code = "```\n";
  // The opening fence takes 4 bytes and the closing one 5, so 9 fewer x's make the text exactly
  // the maximum size.
  code += std::string(max_body_bytes - 9, 'x');
  code += "\n```\n";
  ASSERT_EQ(code.size(), max_body_bytes);
  auto html = service.body(transport, "src", "p", code, TextFormat::Markdown);
  ASSERT_TRUE(html);
  EXPECT_FALSE(html->partial);
  // A code block holds nothing to translate, so the document is whole, and cached as such, without
  // a request.
  EXPECT_EQ(server.requests(translate_path), 0u);
  EXPECT_EQ(service.cache().get(key("src", "p", "body", "edge", code), clock.now()), html->html);
  EXPECT_EQ(service.body(transport, "src", "p", code + "x", TextFormat::Markdown).error(),
            TranslationError::too_large());
}

TEST_F(Translation, AFailedBatchLeavesAPartialDocumentThatFillsInLater) {
  std::string body;
  for (int i = 0; i < 120; ++i) body += "<p>line " + std::to_string(i) + "</p>";
  // A 400 is not retried, so the second request is the second batch and the third batch still
  // follows.
  server.inject(translate_path, tk::When::nth({2}), tk::Fault::status(400));
  auto partial = service.body(transport, "src", "p", body, TextFormat::Html);
  ASSERT_TRUE(partial);
  EXPECT_TRUE(partial->partial);
  EXPECT_NE(partial->html.find("<p>译line 49</p><p>line 50</p>"), std::string::npos);
  EXPECT_NE(partial->html.find("<p>line 99</p><p>译line 100</p>"), std::string::npos);

  auto whole = service.body(transport, "src", "p", body, TextFormat::Html);
  ASSERT_TRUE(whole);
  EXPECT_FALSE(whole->partial);
  EXPECT_EQ(whole->html.find("<p>line"), std::string::npos);
  const auto sent = server.received(translate_path);
  // Three requests for the first call and one for the second; the pieces of batches one and three
  // came from the cache.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(texts_sent(sent[3]), 50u);  // only the batch that failed
  EXPECT_EQ(service.cache().get(key("src", "p", "body-html", "edge", body), clock.now()), whole->html);
}

TEST_F(Translation, ASingleBatchFailsWholeUnlessPartOfItWasCached) {
  server.inject(translate_path, tk::When::always(), tk::Fault::close_before_headers());
  // The only batch failed and nothing was cached, so the caller gets the error rather than an
  // untranslated copy.
  EXPECT_EQ(service.body(transport, "src", "p", "<p>a</p><p>b</p>", TextFormat::Html).error(),
            TranslationError::network());
  // With one piece of the same batch in the cache, the same failure now gives a partial document.
  service.cache().put(key("src", "p", "segment-v1", "edge", "a"), "甲", clock.now(), service.cache().generation());
  auto partial = service.body(transport, "src", "p", "<p>a</p><p>b</p>", TextFormat::Html);
  ASSERT_TRUE(partial);
  EXPECT_EQ(*partial, (TranslatedDocument{"<html><p>甲</p><p>b</p></html>", true}));
}

TEST_F(Translation, InvalidatingStopsARunningJobAndVoidsItsWrites) {
  tk::Gate gate;
  server.inject(translate_path, tk::When::first(1), tk::Fault::hold_before_headers(gate));
  auto job =
      std::async(std::launch::async, [&] { return service.body(transport, "src", "p", "<p>a</p>", TextFormat::Html); });
  // Waits until the server holds the request, so that the cancel meets a job in the middle of its
  // transfer.
  ASSERT_TRUE(gate.wait_for_waiting(1));
  service.invalidate();
  // The job ends while the server is still holding the answer, which shows that the cancel itself
  // stopped the transfer. Opening the gate before this line would lose that proof.
  EXPECT_EQ(job.get().error(), TranslationError::disabled());
  gate.open();
  EXPECT_EQ(service.cache().get(key("src", "p", "body-html", "edge", "<p>a</p>"), clock.now()), std::nullopt);
  // Later jobs run normally.
  EXPECT_TRUE(service.body(transport, "src", "p", "<p>a</p>", TextFormat::Html));
}

TEST_F(Translation, TheCallersTokenStopsItsJobInTheTransferAndBeforeTheFirstPiece) {
  tk::Gate gate;
  server.inject(translate_path, tk::When::first(1), tk::Fault::hold_before_headers(gate));
  tt::CancellationToken token;
  auto job = std::async(std::launch::async,
                        [&] { return service.body(transport, "src", "p", "<p>a</p>", TextFormat::Html, token); });
  ASSERT_TRUE(gate.wait_for_waiting(1));
  token.cancel();
  // As above, the result is awaited before the gate opens, so the token and not an answer ended
  // the job.
  EXPECT_EQ(job.get().error(), TranslationError::disabled());
  gate.open();
  EXPECT_EQ(service.cache().get(key("src", "p", "body-html", "edge", "<p>a</p>"), clock.now()), std::nullopt);

  // Cancelled before it starts: nothing is sent.
  EXPECT_EQ(service.body(transport, "src", "p", "<p>b</p>", TextFormat::Html, token).error(),
            TranslationError::disabled());
  // Still the one request of the first job; the cancelled token stopped the second before it sent
  // anything.
  EXPECT_EQ(server.requests(translate_path), 1u);
  // The service's own jobs go on.
  EXPECT_TRUE(service.body(transport, "src", "p", "<p>b</p>", TextFormat::Html));
}

// A summary service that knows the projects whose ids come before `known_below`.
tk::HttpResponse summaries_of(const tk::HttpRequest& request, std::string_view known_below,
                              std::string_view changed = {}) {
  auto asked = tervane_json::parse(request.body);
  const auto ids = asked->find("project_ids");
  tervane_json::Value answer = tervane_json::Value::array();
  for (std::size_t i = 0; i < ids->size(); ++i) {
    const std::string id(*ids->at(i).as_string());
    // Plain string order: with a bound of "p30", "p29" is known and "p30" is not. An unknown id is
    // left out of the answer, not reported as an error.
    if (id >= known_below) continue;
    tervane_json::Value item = tervane_json::Value::object();
    item.set("project_id", id);
    // The project named by changed gets an original with an added "!", which no longer matches the
    // summary that was asked about.
    item.set("original", id == changed ? "Summary of " + id + "!" : "Summary of " + id);
    item.set("translated", "摘要 " + id);
    answer.push_back(std::move(item));
  }
  return tk::HttpResponse::ok(answer.dump(), "application/json");
}

TEST_F(Translation, SummariesComeFromTheMirrorThenTheSiteAndMissesAreRemembered) {
  mirror.route("POST", "/translate/modrinth", [](const tk::HttpRequest& r) { return summaries_of(r, "p30"); });
  site.route("POST", "/translate/modrinth", [](const tk::HttpRequest& r) { return summaries_of(r, ""); });
  std::vector<std::pair<std::string, std::string>> items;
  for (int i = 0; i < 40; ++i) {
    char id[8];
    // Two digits make string order follow number order, which the "p30" bound relies on.
    std::snprintf(id, sizeof id, "p%02d", i);
    items.emplace_back(id, std::string("Summary of ") + id);
  }
  auto translated = service.summaries(transport, "src", Catalog::Modrinth, items);
  // The mirror knows p00 to p29; the other ten stay untranslated and are absent from the map.
  EXPECT_EQ(translated.size(), 30u);
  EXPECT_EQ(translated.at("p00"), "摘要 p00");
  // The site is asked just for the ten projects the mirror did not know.
  EXPECT_EQ(tervane_json::parse(site.received("/translate/modrinth").at(0).body)->find("project_ids")->size(), 10u);

  // One second short of ten minutes the misses are still remembered, so neither server gets a
  // second request.
  clock.advance(599s);
  EXPECT_EQ(service.summaries(transport, "src", Catalog::Modrinth, items).size(), 30u);
  EXPECT_EQ(mirror.requests("/translate/modrinth"), 1u);
  EXPECT_EQ(site.requests("/translate/modrinth"), 1u);
  // At 600 s the misses have expired and the mirror is asked again, while the 30 translations are
  // still there.
  clock.advance(1s);
  EXPECT_EQ(service.summaries(transport, "src", Catalog::Modrinth, items).size(), 30u);
  EXPECT_EQ(mirror.requests("/translate/modrinth"), 2u);

  EXPECT_TRUE(service.summaries(transport, "src", std::nullopt, items).empty());
}

TEST_F(Translation, ASummaryForAnotherOriginalIsNotUsed) {
  // The mirror answers for another wording of the summary and the site for the right one, so the
  // result has to come from the site.
  mirror.route("POST", "/translate/modrinth", [](const tk::HttpRequest& r) { return summaries_of(r, "z", "a"); });
  site.route("POST", "/translate/modrinth", [](const tk::HttpRequest& r) { return summaries_of(r, "z"); });
  auto translated = service.summaries(transport, "src", Catalog::Modrinth, {{"a", "Summary of a"}});
  EXPECT_EQ(translated, (std::map<std::string, std::string>{{"a", "摘要 a"}}));
  // The mismatch leaves no entry, not even a remembered miss, under the mirror's key.
  EXPECT_EQ(service.cache().get(key("src", "a", "summary", "mcim", "Summary of a"), clock.now()), std::nullopt);
  EXPECT_EQ(service.cache().get(key("src", "a", "summary", "tervane", "Summary of a"), clock.now()), "摘要 a");
}

TEST_F(Translation, NothingIsAskedOrStoredWhileTranslationIsOff) {
  bool enabled = false;
  auto on = [&] { return enabled; };
  EXPECT_EQ(translate_body(service, on, transport, "src", "p", "<p>a</p>", TextFormat::Html).error(),
            TranslationError::disabled());
  auto host = plugins::PluginHost::make({}, {}, std::make_shared<tervane_runtime::WorkerPool>());
  EXPECT_TRUE(translate_summaries(service, on, *host, transport, "src", {{"a", "b"}}).empty());
  EXPECT_EQ(server.requests(translate_path), 0u);
  // Not even the cache file is created while translation is off.
  EXPECT_FALSE(std::filesystem::exists(service.cache().path()));

  // Switched off while the job ran: its result is dropped.
  int reads = 0;
  // True on the first read and false on the second, as if the user switched translation off during
  // the job.
  auto switched_off = [&] { return ++reads == 1; };
  EXPECT_EQ(translate_body(service, switched_off, transport, "src", "p", "<p>a</p>", TextFormat::Html).error(),
            TranslationError::disabled());
  // The job did run and send its request; only its result was withheld.
  EXPECT_EQ(server.requests(translate_path), 1u);

  enabled = true;
  EXPECT_EQ(translate_body(service, on, transport, "src", "p", "<p>a</p>", TextFormat::Html)->html,
            "<html><p>译a</p></html>");
  // A source the host does not have: no catalogue to ask for.
  EXPECT_TRUE(translate_summaries(service, on, *host, transport, "src", {{"a", "b"}}).empty());
}

}  // namespace
}  // namespace tervane_core::content::translation
// NOLINTEND(bugprone-unchecked-optional-access)
