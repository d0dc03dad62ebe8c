#include "tervane_transfer/batch.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <set>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/format.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/detail/eventually_test_support.hpp"

namespace tervane_transfer {
namespace {

namespace fs = std::filesystem;
using tervane_testkit::file_contents;
using namespace std::chrono_literals;
using tervane_testkit::Fault;
using tervane_testkit::Gate;
using tervane_testkit::HttpServer;
using tervane_testkit::When;
using testing::eventually;

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

class Batch : public ::testing::Test {
 protected:
  Batch() : engine_(*TransferEngine::create(std::make_shared<DefaultTransport>(*DefaultTransport::create()), 2)) {}

  // `count` files "/f{i}" whose bodies name them.
  std::vector<TransferRequest> files(std::size_t count) {
    std::vector<TransferRequest> requests;
    for (std::size_t i = 0; i < count; ++i) {
      const auto path = fmt::format("/f{:02}", i);
      server_.serve(path, fmt::format("file {} ", i) + std::string(4096, 'x'));
      auto request = *TransferRequest::create(fmt::format("f{:02}", i), {server_.url(path)}, dir_.path() / "out" / path.substr(1));
      request.retry = *RetryPolicy::fixed(1, 0ms, 0ms);
      requests.push_back(std::move(request));
    }
    return requests;
  }

  HttpServer server_;
  tervane_testkit::TempDir dir_;
  TransferEngine engine_;
};

TEST_F(Batch, RunsTwentyFilesOnABudgetOfTwoWithProgress) {
  auto events = engine_.subscribe();
  const auto report = transfer_batch(engine_, files(20), CancellationToken());
  EXPECT_EQ(report.results.size(), 20u);
  EXPECT_EQ(report.succeeded(), 20u);
  EXPECT_EQ(report.failed(), 0u);
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_TRUE(file_contents(dir_.path() / "out" / fmt::format("f{:02}", i)).starts_with(fmt::format("file {} ", i)));
  }

  // Never more than two transfers between Started and their end; every file reported progress.
  std::size_t active = 0, peak = 0;
  std::set<std::string> progressed, finished;
  for (;;) {
    auto item = events.try_recv();
    if (item.empty() || item.closed()) break;
    ASSERT_TRUE(item.has_value()) << "lagged";
    std::visit(
        [&](const auto& event) {
          using E = std::decay_t<decltype(event)>;
          if constexpr (std::is_same_v<E, TransferEvent::Started>) peak = std::max(peak, ++active);
          if constexpr (std::is_same_v<E, TransferEvent::Finished> || std::is_same_v<E, TransferEvent::Failed>) --active;
          if constexpr (std::is_same_v<E, TransferEvent::Progress>) progressed.insert(event.id);
          if constexpr (std::is_same_v<E, TransferEvent::Finished>) finished.insert(event.id);
        },
        item->value);
  }
  EXPECT_LE(peak, 2u);
  EXPECT_EQ(progressed.size(), 20u);
  EXPECT_EQ(finished.size(), 20u);
}

TEST_F(Batch, CancellingGivesAnEntryForEveryRequest) {
  auto requests = files(20);
  Gate gate;
  // The first two files finish; the rest hold until the batch is cancelled.
  for (std::size_t i = 2; i < 20; ++i) server_.inject(fmt::format("/f{:02}", i), When::always(), Fault::hold_before_headers(gate));
  CancellationToken token;
  auto running = std::async(std::launch::async, [&] { return transfer_batch(engine_, requests, token); });
  ASSERT_TRUE(gate.wait_for_waiting(2));
  token.cancel();
  const auto report = running.get();
  gate.open();

  ASSERT_EQ(report.results.size(), 20u);
  EXPECT_EQ(report.succeeded(), 2u);
  EXPECT_TRUE(report.results.at("f00"));
  EXPECT_TRUE(report.results.at("f01"));
  for (std::size_t i = 2; i < 20; ++i) {
    const auto& result = report.results.at(fmt::format("f{:02}", i));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "transfer was cancelled");
  }
}

TEST_F(Batch, RefusesDuplicateIdsAndListsResultsById) {
  auto requests = files(2);
  auto again = requests[0];
  again.destination = dir_.path() / "elsewhere";
  // Given as f00, f01, f00 and reported in id order.
  std::swap(requests[0], requests[1]);
  requests.push_back(again);
  const auto report = transfer_batch(engine_, requests, CancellationToken());
  ASSERT_EQ(report.results.size(), 2u);
  EXPECT_EQ(report.results.begin()->first, "f00");
  ASSERT_FALSE(report.results.at("f00"));
  EXPECT_EQ(report.results.at("f00").error().message(), "invalid transfer request: duplicate transfer id: f00");
  EXPECT_TRUE(report.results.at("f01"));
  EXPECT_EQ(report.failed(), 1u);
  EXPECT_EQ(server_.requests("/f00"), 0u);
  EXPECT_TRUE(transfer_batch(engine_, {}, CancellationToken()).results.empty());
}

TEST_F(Batch, FollowsTheBudgetWhenItGrows) {
  auto requests = files(5);
  Gate first, rest;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    server_.inject("/" + requests[i].id, When::always(), Fault::hold_before_headers(i < 2 ? first : rest));
  }
  auto running = std::async(std::launch::async, [&] { return transfer_batch(engine_, requests, CancellationToken()); });
  ASSERT_TRUE(first.wait_for_waiting(2));
  EXPECT_EQ(rest.waiting(), 0u);
  ASSERT_TRUE(engine_.budget.resize(4));
  first.open();
  // With room for four, the three remaining files all run at once.
  const bool grew = rest.wait_for_waiting(3);
  rest.open();
  const auto report = running.get();
  EXPECT_TRUE(grew);
  EXPECT_EQ(report.succeeded(), 5u);
}

class Fetch : public Batch {};

TEST_F(Fetch, ReadsADocumentUpToItsLimit) {
  server_.serve("/ten", "0123456789");
  server_.serve("/eleven", "0123456789a");
  const auto before = engine_.budget.received();
  const auto ten = fetch(engine_, server_.url("/ten"), 10, RetryPolicy{});
  ASSERT_TRUE(ten);
  EXPECT_EQ(text(*ten), "0123456789");
  EXPECT_EQ(engine_.budget.received() - before, 10u);

  const auto eleven = fetch(engine_, server_.url("/eleven"), 10, RetryPolicy{});
  EXPECT_EQ(eleven, std::unexpected(FetchFailure{"document is larger than the limit", true, false}));
  EXPECT_EQ(server_.requests("/eleven"), 1u);
  EXPECT_EQ(engine_.budget.open(), 0u);
}

TEST_F(Fetch, RetriesOnlyWhatIsWorthRetrying) {
  server_.serve("/missing-here", "x");
  server_.inject("/missing-here", When::always(), Fault::status(404));
  server_.serve("/busy", "x");
  server_.inject("/busy", When::always(), Fault::status(503));
  const auto twice = *RetryPolicy::fixed(2, 1ms, 1ms);

  EXPECT_EQ(fetch(engine_, server_.url("/missing-here"), 100, twice), std::unexpected(FetchFailure{"HTTP 404", true, false}));
  EXPECT_EQ(server_.requests("/missing-here"), 1u);
  EXPECT_EQ(fetch(engine_, server_.url("/busy"), 100, twice), std::unexpected(FetchFailure{"HTTP 503", true, true}));
  EXPECT_EQ(server_.requests("/busy"), 2u);

  server_.serve("/flaky", "document");
  server_.inject("/flaky", When::first(1), Fault::status(429));
  const auto flaky = fetch(engine_, server_.url("/flaky"), 100, twice);
  ASSERT_TRUE(flaky) << flaky.error().message;
  EXPECT_EQ(text(*flaky), "document");
}

TEST_F(Fetch, NoAnswerIsNotAnswered) {
  const auto url = server_.url("/gone");
  server_.stop();
  const auto failure = fetch(engine_, url, 100, *RetryPolicy::fixed(2, 1ms, 1ms));
  ASSERT_FALSE(failure);
  EXPECT_FALSE(failure.error().answered);
  EXPECT_TRUE(failure.error().retryable);
}

TEST_F(Fetch, ReadsLocalFiles) {
  const auto path = dir_.write("doc.json", "{\"a\":1}");
  const auto bytes = fetch(engine_, "file://" + path.string(), 100, RetryPolicy{});
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(text(*bytes), "{\"a\":1}");
}

}  // namespace
}  // namespace tervane_transfer
