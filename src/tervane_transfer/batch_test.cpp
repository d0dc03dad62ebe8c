/*
 * Runs batches and single fetches against a test HTTP server whose faults and gates decide when
 * each answer comes. One fixture joins that server, a temporary directory and an engine with room
 * for two connections, and makes numbered requests with matching served files. Tests that need
 * work in flight start it through `std::async`, wait until the server or the budget shows it has
 * got there, and then cancel, resize or open a gate. Outcomes are judged by the report or failure,
 * and also by the server's request counts and the budget's counters.
 */
#include "tervane_transfer/batch.hpp"

#include <fstream>
#include <future>
#include <set>

#include <gtest/gtest.h>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/format.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/testing/eventually.hpp"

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
      // For i = 0 the id is "f00", the path "/f00", the body starts with an unpadded "file 0 ",
      // and the destination is out/f00, since `substr(1)` drops the slash.
      const auto path = fmt::format("/f{:02}", i);
      server_.serve(path, fmt::format("file {} ", i) + std::string(4096, 'x'));
      auto request =
          *TransferRequest::create(fmt::format("f{:02}", i), {server_.url(path)}, dir_.path() / "out" / path.substr(1));
      // The first argument counts attempts, the first one included, so a failure here is final and
      // no retry blurs the request counts.
      request.retry = *RetryPolicy::fixed(1, 0ms, 0ms);
      requests.push_back(std::move(request));
    }
    return requests;
  }

  HttpServer server_;
  tervane_testkit::TempDir dir_;
  // Declared last, so it is destroyed first, while the server and the directory its transfers use
  // still exist.
  TransferEngine engine_;
};

TEST_F(Batch, runs_twenty_files_on_a_budget_of_two_with_progress) {
  auto events = engine_.subscribe();
  const auto report = transfer_batch(engine_, files(20), CancellationToken());
  EXPECT_EQ(report.results.size(), 20u);
  EXPECT_EQ(report.succeeded(), 20u);
  EXPECT_EQ(report.failed(), 0u);
  for (std::size_t i = 0; i < 20; ++i) {
    // The space after the number matters: without it "file 1" would also match the body of file
    // 12.
    EXPECT_TRUE(file_contents(dir_.path() / "out" / fmt::format("f{:02}", i)).starts_with(fmt::format("file {} ", i)));
  }

  // Never more than two transfers between Started and their end; every file reported progress.
  std::size_t active = 0, peak = 0;
  std::set<std::string> progressed, finished;
  for (;;) {
    auto item = events.try_recv();
    if (item.empty() || item.closed()) break;
    // A lagged subscriber has lost events, which would spoil the count below: after a missed
    // Started, the unsigned `active` could wrap below zero.
    ASSERT_TRUE(item.has_value()) << "lagged";
    std::visit(
        [&](const auto& event) {
          using E = std::decay_t<decltype(event)>;
          // `active` is raised before the comparison, so Started, Started, Finished, Started gives
          // 1, 2, 1, 2 and a `peak` of 2.
          if constexpr (std::is_same_v<E, TransferEvent::Started>) peak = std::max(peak, ++active);
          if constexpr (std::is_same_v<E, TransferEvent::Finished> || std::is_same_v<E, TransferEvent::Failed>)
            --active;
          if constexpr (std::is_same_v<E, TransferEvent::Progress>) progressed.insert(event.id);
          if constexpr (std::is_same_v<E, TransferEvent::Finished>) finished.insert(event.id);
        },
        item->value);
  }
  EXPECT_LE(peak, 2u);
  EXPECT_EQ(progressed.size(), 20u);
  EXPECT_EQ(finished.size(), 20u);
}

TEST_F(Batch, cancelling_gives_an_entry_for_every_request) {
  auto requests = files(20);
  Gate gate;
  // The first two files finish; the rest hold until the batch is cancelled.
  for (std::size_t i = 2; i < 20; ++i)
    server_.inject(fmt::format("/f{:02}", i), When::always(), Fault::hold_before_headers(gate));
  CancellationToken token;
  auto running = std::async(std::launch::async, [&] { return transfer_batch(engine_, requests, token); });
  ASSERT_TRUE(gate.wait_for_waiting(2));
  // Two held requests fill the budget of two, so by now f00 and f01 have ended and sixteen files
  // still have no connection.
  token.cancel();
  // The gate is still closed here: the report has to arrive without the server answering any held
  // request.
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

TEST_F(Batch, refuses_duplicate_ids_and_lists_results_by_id) {
  auto requests = files(2);
  auto again = requests[0];
  again.destination = dir_.path() / "elsewhere";
  // Given as f00, f01, f00 and reported in id order.
  std::swap(requests[0], requests[1]);
  requests.push_back(again);
  // The list is now f01, f00, f00. Both f00 requests share one key in the map, hence two results
  // for three requests; their destinations differ, so the id alone makes them duplicates.
  const auto report = transfer_batch(engine_, requests, CancellationToken());
  ASSERT_EQ(report.results.size(), 2u);
  EXPECT_EQ(report.results.begin()->first, "f00");
  ASSERT_FALSE(report.results.at("f00"));
  EXPECT_EQ(report.results.at("f00").error().message(), "invalid transfer request: duplicate transfer id: f00");
  EXPECT_TRUE(report.results.at("f01"));
  EXPECT_EQ(report.failed(), 1u);
  // Neither copy may reach the server, not even the one given first.
  EXPECT_EQ(server_.requests("/f00"), 0u);
  EXPECT_TRUE(transfer_batch(engine_, {}, CancellationToken()).results.empty());
}

TEST_F(Batch, follows_the_budget_when_it_grows) {
  auto requests = files(5);
  Gate first, rest;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    server_.inject("/" + requests[i].id, When::always(), Fault::hold_before_headers(i < 2 ? first : rest));
  }
  auto running = std::async(std::launch::async, [&] { return transfer_batch(engine_, requests, CancellationToken()); });
  ASSERT_TRUE(first.wait_for_waiting(2));
  EXPECT_EQ(rest.waiting(), 0u);
  // Resized while both connections are still held, so the batch already running has to notice the
  // new size by itself.
  ASSERT_TRUE(engine_.budget.resize(4));
  first.open();
  // With room for four, the three remaining files all run at once.
  const bool grew = rest.wait_for_waiting(3);
  // Opened before `grew` is checked, so the batch can end whether or not three requests came.
  // Three at once is more than the old size of two would allow.
  rest.open();
  const auto report = running.get();
  EXPECT_TRUE(grew);
  EXPECT_EQ(report.succeeded(), 5u);
}

TEST_F(Batch, a_budget_wider_than_one_thread_of_workers_runs_every_connection_at_once) {
  // Twelve workers take two threads; all twelve must wait on the server at the same time.
  ASSERT_TRUE(engine_.budget.resize(12));
  // The first twelve are held and fill the whole budget; the other eighteen are answered without a
  // gate once places come free.
  auto requests = files(30);
  Gate held;
  for (std::size_t i = 0; i < 12; ++i) {
    server_.inject("/" + requests[i].id, When::always(), Fault::hold_before_headers(held));
  }
  auto running = std::async(std::launch::async, [&] { return transfer_batch(engine_, requests, CancellationToken()); });
  // Kept as a value and checked after the gate opens, so a count that stays below twelve still
  // lets the batch finish.
  const bool all_at_once = held.wait_for_waiting(12);
  held.open();
  const auto report = running.get();
  EXPECT_TRUE(all_at_once);
  EXPECT_EQ(report.succeeded(), 30u);
}

class Fetch : public Batch {};

TEST_F(Fetch, reads_a_document_up_to_its_limit) {
  server_.serve("/ten", "0123456789");
  server_.serve("/eleven", "0123456789a");
  // `received` is a running total for the whole budget, so the test measures a difference.
  const auto before = engine_.budget.received();
  const auto ten = fetch(engine_, server_.url("/ten"), 10, RetryPolicy{});
  ASSERT_TRUE(ten);
  EXPECT_EQ(text(*ten), "0123456789");
  EXPECT_EQ(engine_.budget.received() - before, 10u);

  const auto eleven = fetch(engine_, server_.url("/eleven"), 10, RetryPolicy{});
  // The comparison covers every field: an answer did come, and asking again would not make the
  // document smaller, so `retryable` is false.
  EXPECT_EQ(eleven, std::unexpected(FetchFailure{"document is larger than the limit", true, false}));
  EXPECT_EQ(server_.requests("/eleven"), 1u);
  // Open connections are back to zero after both a success and a failure.
  EXPECT_EQ(engine_.budget.open(), 0u);
}

TEST_F(Fetch, retries_only_what_is_worth_retrying) {
  server_.serve("/missing-here", "x");
  server_.inject("/missing-here", When::always(), Fault::status(404));
  server_.serve("/busy", "x");
  server_.inject("/busy", When::always(), Fault::status(503));
  const auto twice = *RetryPolicy::fixed(2, 1ms, 1ms);

  // A 404 is not retryable, so the second attempt the policy allows is never used.
  EXPECT_EQ(fetch(engine_, server_.url("/missing-here"), 100, twice),
            std::unexpected(FetchFailure{"HTTP 404", true, false, false, 404}));
  EXPECT_EQ(server_.requests("/missing-here"), 1u);
  // A 503 is retryable, yet the policy's two attempts include the first, so the server sees two
  // requests and the last failure is returned.
  EXPECT_EQ(fetch(engine_, server_.url("/busy"), 100, twice),
            std::unexpected(FetchFailure{"HTTP 503", true, true, false, 503}));
  EXPECT_EQ(server_.requests("/busy"), 2u);

  server_.serve("/flaky", "document");
  // Only the first request gets the 429; the second attempt reads the document and the earlier
  // failure leaves no trace in the result.
  server_.inject("/flaky", When::first(1), Fault::status(429));
  const auto flaky = fetch(engine_, server_.url("/flaky"), 100, twice);
  ASSERT_TRUE(flaky) << flaky.error().message;
  EXPECT_EQ(text(*flaky), "document");
}

TEST_F(Fetch, no_answer_is_not_answered) {
  const auto url = server_.url("/gone");
  server_.stop();
  const auto failure = fetch(engine_, url, 100, *RetryPolicy::fixed(2, 1ms, 1ms));
  ASSERT_FALSE(failure);
  EXPECT_FALSE(failure.error().answered);
  // Having no answer still counts as worth retrying, so `answered` and `retryable` have to be read
  // separately.
  EXPECT_TRUE(failure.error().retryable);
}

TEST_F(Fetch, reads_a_local_file_only_when_the_caller_vouches_for_it) {
  const auto path = dir_.write("doc.json", "{\"a\":1}");
  const auto url = "file://" + path.string();
  // Refused by scheme although the file exists; both flags are false, as nothing was asked and a
  // retry would change nothing.
  EXPECT_EQ(fetch(engine_, url, 100, RetryPolicy{}),
            std::unexpected(FetchFailure{"unsupported source scheme: file", false, false}));
  const auto bytes = fetch(engine_, url, 100, RetryPolicy{}, {}, true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  EXPECT_EQ(text(*bytes), "{\"a\":1}");
}

TEST_F(Fetch, refuses_a_url_holding_a_nul_without_asking) {
  server_.serve("/doc", "x");
  // The NUL is added as a counted string because appending a plain "\0" literal would add nothing.
  const auto url = server_.url("/doc") + std::string(1, '\0') + "/elsewhere";
  const auto failure = fetch(engine_, url, 100, *RetryPolicy::fixed(3, 1ms, 1ms));
  EXPECT_EQ(failure, std::unexpected(FetchFailure{"invalid URL: it holds a NUL character", false, false}));
  // "/doc" is what a reader stopping at the NUL would ask for, so zero requests shows that the URL
  // was not cut short and that none of the three attempts went out.
  EXPECT_EQ(server_.requests("/doc"), 0u);
}

// A stalled server holds neither the caller nor its budget place once the token is cancelled.
TEST_F(Fetch, a_cancelled_token_ends_every_wait_and_gives_the_connection_back) {
  server_.serve("/headers", "x");
  server_.inject("/headers", When::always(), Fault::stall_before_headers());
  server_.serve("/body", std::string(100000, 'b'));
  // The stall comes after 1000 of 100000 bytes, and the limit of 1 << 20 is above both, so only
  // the cancel can end this fetch.
  server_.inject("/body", When::always(), Fault::stall_after(1000));
  for (const auto* path : {"/headers", "/body"}) {
    SCOPED_TRACE(path);
    CancellationToken token;
    const auto before = engine_.budget.received();
    auto running = std::async(std::launch::async,
                              [&] { return fetch(engine_, server_.url(path), 1 << 20, RetryPolicy{}, token); });
    ASSERT_TRUE(server_.wait_for_requests(path, 1));
    // The body case waits until the first bytes are in, so the stall is met inside the body.
    if (std::string_view(path) == "/body") {
      ASSERT_TRUE(eventually([&] { return engine_.budget.received() > before; }));
    }
    token.cancel();
    const auto failure = running.get();
    ASSERT_FALSE(failure);
    EXPECT_TRUE(failure.error().cancelled);
    // Checked at once, without `eventually`, because the connection must be back before the
    // failure reaches the caller.
    EXPECT_EQ(engine_.budget.open(), 0u);
  }
  // Cancelled while waiting for the budget: nothing is asked.
  std::vector<Connection> held;
  for (std::size_t i = 0; i < engine_.budget.size(); ++i) held.push_back(engine_.budget.acquire());
  // A fresh token is needed for each case, since a cancelled one cannot be cleared.
  CancellationToken token;
  auto waiting =
      std::async(std::launch::async, [&] { return fetch(engine_, server_.url("/body"), 100, RetryPolicy{}, token); });
  // The fetch has to be in the queue before the cancel, or the test would not reach the wait for a
  // budget place.
  ASSERT_TRUE(eventually([&] { return engine_.budget.waiting() == 1; }));
  token.cancel();
  EXPECT_TRUE(waiting.get().error().cancelled);
  // The cancelled fetch has left the queue even though `held` still owns every connection.
  EXPECT_EQ(engine_.budget.waiting(), 0u);
}

}  // namespace
}  // namespace tervane_transfer
