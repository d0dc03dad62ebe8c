/*
 * Runs fetch_document against a test HTTP server over the default transport. Each test serves
 * documents or injects faults by path, then checks both the result and the server's request
 * counts, which show whether a candidate was retried, tried once or never reached. The cases cover
 * an empty list, retries, refusals, the size limit, local files and cancellation during a fetch.
 */
#include "tervane_core/network/fetch_document.hpp"

#include <chrono>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/format.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::network {
namespace {

namespace tt = tervane_transfer;
using tervane_testkit::Fault;
using tervane_testkit::HttpServer;
using tervane_testkit::When;

class FetchDocumentTest : public ::testing::Test {
 protected:
  HttpServer server;
  // Members are destroyed in reverse order, so the engine goes away before the server it talks to.
  // The budget of 4 is this fixture's own, which lets a test check that no connection is left
  // open.
  tt::TransferEngine engine = tt::TransferEngine::with_budget(
      std::make_shared<tt::DefaultTransport>(*tt::DefaultTransport::create()), *tt::ConnectionBudget::create(4));

  static std::string text(const tt::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
};

TEST_F(FetchDocumentTest, no_candidates_fail_at_once) {
  auto fetched = fetch_document(engine, {});
  ASSERT_FALSE(fetched.has_value());
  EXPECT_EQ(fetched.error().kind(), FetchError::Kind::NoSource);
  EXPECT_EQ(fetched.error().message(), "no source to fetch from");
  EXPECT_TRUE(server.received().empty());
}

TEST_F(FetchDocumentTest, a_retryable_failure_gets_a_second_attempt_before_the_next_candidate) {
  server.serve("/a.json", "{\"from\":\"a\"}");
  // The fault never clears, so both attempts at this path fail and only the second candidate can
  // give the document.
  server.inject("/a.json", When::always(), Fault::status(503));
  server.serve("/b.json", "{\"from\":\"b\"}");

  const auto begun = std::chrono::steady_clock::now();
  auto fetched = fetch_document(engine, {server.url("/a.json"), server.url("/b.json")});
  ASSERT_TRUE(fetched.has_value()) << fetched.error().message();
  EXPECT_EQ(text(*fetched), "{\"from\":\"b\"}");
  EXPECT_EQ(server.requests("/a.json"), 2u);
  EXPECT_EQ(server.requests("/b.json"), 1u);
  // Only a lower bound is checked: the pause between the two attempts must have passed, while a
  // slow machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(250));
}

TEST_F(FetchDocumentTest, a_refusal_is_not_retried_and_every_failure_is_listed_in_order) {
  server.route("GET", "/missing.json", tervane_testkit::HttpResponse::text(404, "not here"));
  // A connection closed before any answer: a failure of the transport that is not retried.
  server.serve("/closed.json", "{}");
  server.inject("/closed.json", When::always(), Fault::close_before_headers());
  // One byte over the limit, 33,554,433 in all, is the smallest body that must be refused.
  server.serve("/huge.json", std::string(document_limit + 1, 'x'));

  auto fetched =
      fetch_document(engine, {server.url("/closed.json"), server.url("/missing.json"), server.url("/huge.json")});
  ASSERT_FALSE(fetched.has_value());
  EXPECT_EQ(server.requests("/missing.json"), 1u);
  EXPECT_EQ(server.requests("/huge.json"), 1u);
  EXPECT_EQ(fetched.error().kind(), FetchError::Kind::AllFailed);
  // The first candidate never answered, but the 404 and the oversized body did, and one answer is
  // enough.
  EXPECT_TRUE(fetched.error().answered());
  ASSERT_EQ(fetched.error().failures().size(), 3u);
  // The transport words this failure itself, so the test takes the text as it comes and only
  // requires that it is not empty.
  const std::string closed = fetched.error().failures()[0].message;
  EXPECT_FALSE(closed.empty());
  EXPECT_EQ(fetched.error().message(), "every source failed; " + server.url("/closed.json") + ": " + closed + "; " +
                                           server.url("/missing.json") + ": HTTP 404; " + server.url("/huge.json") +
                                           ": document is larger than the limit");
  EXPECT_EQ(fmt::format("{}", fetched.error()), fetched.error().message());
  // Callers decide by the status an answer carried, not by the words of the message.
  EXPECT_EQ(fetched.error().failures()[0].status, std::nullopt);
  EXPECT_EQ(fetched.error().failures()[1].status, 404);
  // The server did answer here, but the document was refused for its size and not for an error
  // status, so there is no status to report.
  EXPECT_EQ(fetched.error().failures()[2].status, std::nullopt);

  // The same closed connection on its own leaves the flag false, which shows that the earlier true
  // came from the other two candidates.
  auto unanswered = fetch_document(engine, {server.url("/closed.json")});
  ASSERT_FALSE(unanswered.has_value());
  EXPECT_FALSE(unanswered.error().answered());
}

TEST_F(FetchDocumentTest, a_document_of_exactly_the_limit_is_accepted) {
  server.serve("/full.json", std::string(document_limit, 'y'));
  auto fetched = fetch_document(engine, {server.url("/full.json")});
  ASSERT_TRUE(fetched.has_value()) << fetched.error().message();
  EXPECT_EQ(fetched->size(), document_limit);
}

TEST_F(FetchDocumentTest, a_file_candidate_is_read_only_when_a_local_mirror_gave_it) {
  tervane_testkit::TempDir dir;
  const auto url = "file://" + dir.write("doc.json", "{}").string();
  // Without the fourth argument the list of local addresses is empty, so the file is refused
  // although it exists.
  auto refused = fetch_document(engine, {url});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "every source failed; " + url + ": unsupported source scheme: file");
  auto local = fetch_document(engine, {url}, {}, {url});
  ASSERT_TRUE(local.has_value()) << local.error().message();
  EXPECT_EQ(text(*local), "{}");
}

TEST_F(FetchDocumentTest, a_cancelled_fetch_stops_before_the_next_candidate) {
  server.serve("/stalled.json", "{}");
  // The stall keeps the first fetch waiting, so the cancellation arrives while a request is under
  // way and not before or after it.
  server.inject("/stalled.json", When::always(), Fault::stall_before_headers());
  server.serve("/b.json", "{}");
  tt::CancellationToken token;
  auto running = std::async(std::launch::async, [&] {
    return fetch_document(engine, {server.url("/stalled.json"), server.url("/b.json")}, token);
  });
  // Waiting for the request to reach the server rules out a token cancelled before the fetch has
  // begun, which would test a different path.
  ASSERT_TRUE(server.wait_for_requests("/stalled.json", 1));
  token.cancel();
  auto fetched = running.get();
  ASSERT_FALSE(fetched.has_value());
  EXPECT_EQ(fetched.error().kind(), FetchError::Kind::Cancelled);
  EXPECT_EQ(fetched.error().message(), "operation was cancelled");
  EXPECT_EQ(server.requests("/b.json"), 0u);
  // The interrupted request must give its connection back, or later downloads on the same budget
  // would have fewer to use.
  EXPECT_EQ(engine.budget.open(), 0u);
}

}  // namespace
}  // namespace tervane_core::network
