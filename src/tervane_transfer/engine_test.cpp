/*
 * Runs real transfers against an in-process HTTP server whose routes can be told to fail, stall or
 * change their answer, then compares four things: the outcome, the events, the requests the server
 * saw and the files left on disk. Tests based on `Engine` use the default options and no note
 * store; those based on `Resume` rebuild the engine with a store and small tuning values. A test
 * either blocks in `run` or uses `start` and then cancels or pauses through the token. Both `next`
 * and `drained` take events off one receiver, so an event read by one is gone for the other and
 * the order of calls matters.
 */
#include "tervane_transfer/engine.hpp"

#include <fstream>
#include <future>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/files.hpp"
#include "tervane_transfer/partials.hpp"
#include "tervane_transfer/resource_lock.hpp"
#include "tervane_transfer/testing/bytes.hpp"
#include "tervane_transfer/testing/engine_fixture.hpp"
#include "tervane_transfer/testing/eventually.hpp"

namespace tervane_transfer {
namespace {

namespace fs = std::filesystem;
using tervane_testkit::file_contents;
using testing::pattern;
using testing::sha1;
using namespace std::chrono_literals;
using tervane_testkit::Fault;
using tervane_testkit::Gate;
using tervane_testkit::HttpResponse;
using tervane_testkit::HttpServer;
using tervane_testkit::When;
using testing::eventually;
using testing::kib;
using Event = TransferEvent;

// A short retry policy so that retries cost milliseconds.
const RetryPolicy quick{5, 1ms, 4ms};

// Without a note store and with the engine's own tuning values.
class Engine : public testing::EngineTest {
 protected:
  // The default threshold for a second connection is 8 MiB and the largest body in these tests is
  // 100000 bytes, so no file here qualifies for a ranged download over several connections.
  Engine() { remake(EngineOptions{}); }

  // Requests made with the default name share one destination. A second transfer to it finds the
  // first one's file, so tests that loop either remove the file, expect failure or switch off
  // reuse. The id "file" is what the expected events and error messages repeat.
  TransferRequest request(std::vector<std::string> sources, std::string name = "file.bin") {
    auto made = TransferRequest::create("file", std::move(sources), dir_.path() / "out" / name);
    EXPECT_TRUE(made);
    made->retry = quick;
    return *made;
  }

  // Blocks until the transfer ends. With the default token nobody else holds a copy, so the
  // transfer can end only by itself.
  std::expected<TransferOutcome, TransferError> run(TransferRequest r, CancellationToken token = {}) {
    return engine_->transfer(std::move(r), std::move(token));
  }

  // The transfer on its own thread, for tests that act on it while it runs.
  std::future<std::expected<TransferOutcome, TransferError>> start(TransferRequest r, CancellationToken token) {
    // The lambda holds its own copy of the token, and a cancel or pause on the test's copy still
    // reaches the transfer. The future comes from `std::async`, so its destructor waits for the
    // transfer: a test that leaves early on a failed assertion hangs unless the transfer can still
    // finish.
    return std::async(std::launch::async, [this, r = std::move(r), token] { return engine_->transfer(r, token); });
  }

  // Events received so far (without waiting).
  std::vector<Event> drained() {
    // Stops at the first empty read, so a second call returns just what arrived since the first.
    // Exact comparisons with the result are made after the transfer has returned, when its events
    // are already in the channel.
    std::vector<Event> list;
    for (;;) {
      auto r = events_.try_recv();
      if (!r.has_value()) break;
      list.push_back(std::move(*r));
    }
    return list;
  }

  // Waits for the next event of the given kind, keeping everything received on the way.
  template <class Kind>
  std::optional<Kind> next(std::vector<Event>& seen) {
    // The five seconds apply to each event, not to the whole wait. A timeout gives nullopt, which
    // turns a missing event into a failed assertion instead of a hang. On success the event found
    // is the last element of `seen`.
    for (;;) {
      auto r = events_.recv_for(5s);
      if (!r.has_value()) return std::nullopt;
      seen.push_back(*r);
      if (auto* kind = std::get_if<Kind>(&r->value)) return *kind;
    }
  }

  // Events without Progress, which depend on how the body was cut into chunks.
  static std::vector<Event> milestones(const std::vector<Event>& list) {
    // Order is kept, so the result can be compared with an exact list.
    std::vector<Event> kept;
    for (const auto& e : list) {
      if (!std::holds_alternative<Event::Progress>(e.value)) kept.push_back(e);
    }
    return kept;
  }
};

// The request names no digest and no size, so whatever file stands at the destination is accepted,
// even though its content differs from what the server would send.
TEST_F(Engine, keeps_a_file_already_in_place_without_any_request) {
  HttpServer server;
  server.serve("/f", "fresh");
  auto r = request({server.url("/f")});
  dir_.write("out/file.bin", "anything");
  auto outcome = run(r);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome, TransferOutcome{TransferOutcome::AlreadyPresent{}});
  EXPECT_EQ(server.requests("/f"), 0u);
  // No Attempt lies between the two events: the file is accepted before any source is considered.
  EXPECT_EQ(drained(),
            (std::vector<Event>{{Event::Started{"file", r.destination}},
                                {Event::Finished{"file", TransferOutcome{TransferOutcome::AlreadyPresent{}}}}}));
}

// The request carries both a digest and a size, so the five bytes of "stale" do not count as a
// file already in place and the download has to go ahead.
TEST_F(Engine, replaces_a_wrong_file_in_one_rename_and_reports_progress) {
  HttpServer server;
  const auto body = pattern(1000);
  server.serve("/f", body);
  auto r = *request({server.url("/f")}).expect_sha1(sha1(body));
  r.expected_size = 1000;
  dir_.write("out/file.bin", "stale");
  auto outcome = run(r);
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(*outcome, (TransferOutcome{TransferOutcome::Downloaded{server.url("/f"), 1, 1000}}));
  EXPECT_EQ(file_contents(r.destination), body);
  EXPECT_FALSE(fs::exists(part_path(r.destination)));

  const auto events = drained();
  // Finished is the last event, so the one before it must be the Progress that reports the full
  // size; `std::get` throws if another kind stands there. Received and total are both 1000 at that
  // point.
  const auto& last = std::get<Event::Progress>(events[events.size() - 2].value);
  EXPECT_EQ(last.received, 1000u);
  EXPECT_EQ(last.total, 1000u);
  EXPECT_EQ(milestones(events), (std::vector<Event>{{Event::Started{"file", r.destination}},
                                                    {Event::Attempt{"file", server.url("/f"), 1}},
                                                    {Event::Finished{"file", *outcome}}}));
}

// The first candidate exists but has the wrong digest, so it must be passed over without ending
// the search. The destination's folders do not exist yet, so the copy also depends on their being
// created.
TEST_F(Engine, copies_the_first_cache_candidate_that_verifies) {
  HttpServer server;
  const auto body = pattern(300);
  const auto wrong = dir_.write("cache/one", "not it");
  const auto right = dir_.write("cache/two", body);
  auto r = std::move(*request({server.url("/f")}, "deep/er/file.bin").expect_sha1(sha1(body)))
               .with_cache_candidate(wrong)
               .with_cache_candidate(right);
  auto outcome = run(r);
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(*outcome, TransferOutcome{TransferOutcome::FromCache{right}});
  EXPECT_EQ(file_contents(r.destination), body);
  EXPECT_EQ(server.requests("/f"), 0u);
  // Counts the entries beside the destination. A copy that went through a temporary name and left
  // it there would make this 2.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(r.destination.parent_path())) ++files;
  EXPECT_EQ(files, 1u);  // no temporary left behind
}

TEST_F(Engine, leaves_a_source_that_answers_404_for_the_next_one) {
  HttpServer server;
  server.serve("/mirror/f", "from mirror");
  auto r = request({server.url("/missing"), server.url("/mirror/f")});
  auto outcome = run(r);
  ASSERT_TRUE(outcome) << outcome.error().message();
  // The attempt count covers the whole transfer: one for the 404 and one for the mirror, hence 2.
  // The size is the 11 bytes of "from mirror".
  EXPECT_EQ(*outcome, (TransferOutcome{TransferOutcome::Downloaded{server.url("/mirror/f"), 2, 11}}));
  // The policy allows five attempts, but a 404 is not worth repeating, so the source is left after
  // one request.
  EXPECT_EQ(server.requests("/missing"), 1u);
  // A failed attempt reports that its connections fell to 0 before the switch is announced. The
  // Attempt number starts again at 1 for the mirror, unlike the count in the outcome, which runs
  // on to 2.
  EXPECT_EQ(milestones(drained()),
            (std::vector<Event>{
                {Event::Started{"file", r.destination}},
                {Event::Attempt{"file", server.url("/missing"), 1}},
                {Event::Connections{"file", 0}},
                {Event::SourceSwitched{"file", server.url("/missing"), "HTTP status 404", server.url("/mirror/f")}},
                {Event::Attempt{"file", server.url("/mirror/f"), 1}},
                {Event::Finished{"file", *outcome}}}));
}

// A 503 is retryable, unlike the 404 above, so the source gets all five attempts of the policy
// before it is given up.
TEST_F(Engine, retries_a_failing_source_up_to_its_policy_then_gives_up) {
  HttpServer server;
  server.serve("/f", "x");
  server.inject("/f", When::always(), Fault::status(503));
  auto r = request({server.url("/f")});
  dir_.write("out/file.bin.keep", "");
  auto outcome = run(r);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind(), TransferError::Kind::AllSourcesFailed);
  EXPECT_EQ(outcome.error().failures().size(), 5u);
  // All five failures are recorded, yet the message names the source once with its reason.
  EXPECT_EQ(outcome.error().message(), "all sources failed for file: " + server.url("/f") + " (HTTP status 503)");
  EXPECT_EQ(server.requests("/f"), 5u);

  std::vector<Event> expected{{Event::Started{"file", r.destination}}};
  // Retrying carries the number of the coming attempt: after attempt 1 it says 2, and after
  // attempt 4 it says 5. The fifth failure has no successor, so a switch without a next source
  // follows instead, and then Failed.
  for (std::uint64_t attempt = 1; attempt <= 5; ++attempt) {
    expected.push_back({Event::Attempt{"file", server.url("/f"), attempt}});
    expected.push_back({Event::Connections{"file", 0}});
    if (attempt < 5) expected.push_back({Event::Retrying{"file", server.url("/f"), attempt + 1}});
  }
  expected.push_back({Event::SourceSwitched{"file", server.url("/f"), "HTTP status 503", std::nullopt}});
  expected.push_back({Event::Failed{"file", outcome.error().message()}});
  EXPECT_EQ(milestones(drained()), expected);
  EXPECT_FALSE(fs::exists(r.destination));
  EXPECT_FALSE(fs::exists(part_path(r.destination)));
}

TEST_F(Engine, counts_failed_attempts_over_all_sources) {
  HttpServer server;
  std::string refused;
  {
    // The server lives just for this block. Once it is gone nothing listens at its address, so
    // connecting to the saved URL is refused.
    HttpServer gone;
    refused = gone.url("/f");
  }
  server.serve("/f", "ok");
  server.inject("/f", When::first(1), Fault::status(500));
  auto r = request({refused, server.url("/f")});
  // The limit holds for each source by itself. The refused address uses up its two attempts, and
  // the second source still gets two of its own: one for the 500 and one for the success.
  r.retry.attempts = 2;
  auto outcome = run(r);
  ASSERT_TRUE(outcome) << outcome.error().message();
  // Two refused connections, one 500, then the success.
  EXPECT_EQ(*outcome, (TransferOutcome{TransferOutcome::Downloaded{server.url("/f"), 4, 2}}));
}

// The two bodies fail different checks: "/wrong" has the right length of 100 but another digest,
// while "/long" is 20 bytes too long.
TEST_F(Engine, verification_failures_never_touch_the_destination) {
  HttpServer server;
  server.serve("/wrong", std::string(100, 'z'));
  server.serve("/long", pattern(120));
  const auto good = pattern(100);
  for (const char* path : {"/wrong", "/long"}) {
    auto r = *request({server.url(path)}).expect_sha1(sha1(good));
    r.expected_size = 100;
    r.retry.attempts = 2;
    // Written anew for each round. Its eight bytes fit neither the size nor the digest, so the
    // engine must download, and their survival shows that unverified bytes are not published.
    dir_.write("out/file.bin", "precious");
    auto outcome = run(r);
    ASSERT_FALSE(outcome) << path;
    const auto& failure = outcome.error().failures().back();
    if (std::string(path) == "/wrong") {
      EXPECT_EQ(failure.reason, "SHA-1 was " + sha1(std::string(100, 'z')) + ", expected " + sha1(good));
    } else {
      // This body has the wrong digest as well, but the size is the reason reported.
      EXPECT_EQ(failure.reason, "file size was 120, expected 100");
    }
    EXPECT_TRUE(failure.retryable);
    EXPECT_EQ(file_contents(r.destination), "precious");
    EXPECT_FALSE(fs::exists(part_path(r.destination)));
  }
  // More bytes than expected: progress stops naming a total.
  const auto events = drained();
  // The receiver holds the events of both rounds. "/long" ran second, so the last Progress found
  // belongs to it: 120 bytes received where 100 were expected, and therefore no total.
  std::optional<Event::Progress> last;
  for (const auto& e : events) {
    if (auto* p = std::get_if<Event::Progress>(&e.value)) last = *p;
  }
  ASSERT_TRUE(last);
  EXPECT_EQ(last->received, 120u);
  EXPECT_FALSE(last->total);
}

TEST_F(Engine, local_file_system_failures_end_the_transfer_at_once) {
  HttpServer server;
  server.serve("/f", "payload");

  // A plain file stands where the destination's parent folder would have to be, so no lock can be
  // made beside the destination. The error has the kind FileSystem and not AllSourcesFailed:
  // another source could not help with a local problem, and the operation names the step that
  // failed.
  dir_.write("blocker", "a file where a folder should be");
  auto under_file = *TransferRequest::create("file", {server.url("/f")}, dir_.path() / "blocker" / "file.bin");
  auto locked = run(under_file);
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().kind(), TransferError::Kind::FileSystem);
  EXPECT_EQ(locked.error().operation(), "lock download destination");
}

// A folder left where the file belongs would otherwise block every repair of it for ever.
TEST_F(Engine, a_folder_standing_at_the_destination_is_replaced_by_the_file) {
  HttpServer server;
  server.serve("/f", "payload");
  auto r = request({server.url("/f")});
  // The nested file matters: a folder with content cannot simply be replaced by renaming a file
  // over it, so it has to be moved out of the way first.
  dir_.write("out/file.bin/inside/deeper", "a folder stands at the destination");
  auto published = run(r);
  ASSERT_TRUE(published) << published.error().message();
  EXPECT_EQ(file_contents(r.destination), "payload");
  EXPECT_EQ(server.requests("/f"), 1u);
  // Neither the part, nor the folder moved aside, is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(r.destination.parent_path()), {}), 1);
}

TEST_F(Engine, refuses_file_urls_unless_the_caller_vouches_for_them) {
  const auto secret = dir_.write("secret", "do not copy");
  const auto url = "file://" + secret.string();
  auto refused = run(request({url}));
  ASSERT_FALSE(refused);
  // One failure, although the policy allows five attempts: a refused scheme is not retryable, so
  // asking again is pointless.
  ASSERT_EQ(refused.error().failures().size(), 1u);
  EXPECT_EQ(refused.error().failures()[0].reason, "unsupported source scheme: file");
  EXPECT_FALSE(refused.error().failures()[0].retryable);

  // The same URL passes once the request itself names it as a local source; the permission is tied
  // to that URL.
  auto local = run(request({url}).with_local_source(url));
  ASSERT_TRUE(local) << local.error().message();
  EXPECT_EQ(file_contents(dir_.path() / "out" / "file.bin"), "do not copy");
}

// Cut at the NUL, the URL would name another file; it is refused once, without a request.
TEST_F(Engine, refuses_a_source_holding_a_nul_without_retrying) {
  HttpServer server;
  server.serve("/a", "a");
  for (const auto& url :
       {server.url("/a") + std::string(1, '\0') + "/b", "file://" + dir_.path().string() + std::string(1, '\0')}) {
    auto r = request({url});
    auto refused = run(url.starts_with("file") ? std::move(r).with_local_source(url) : std::move(r));
    ASSERT_FALSE(refused);
    ASSERT_EQ(refused.error().failures().size(), 1u);
    EXPECT_EQ(refused.error().failures()[0].reason, "invalid URL: it holds a NUL character");
    EXPECT_FALSE(refused.error().failures()[0].retryable);
  }
  // Cut at the NUL, the first URL would end in "/a", which this server does serve. A count of zero
  // therefore shows that the URL was refused whole and not shortened.
  EXPECT_EQ(server.requests("/a"), 0u);
}

TEST_F(Engine, cancel_while_a_server_stalls_ends_the_transfer_and_its_part_file) {
  struct Case {
    const char* name;
    Fault fault;
  };
  // The two stalls catch the transfer in different waits: one for the response head, the other for
  // more of the body after 1000 of 10000 bytes.
  for (const auto& c :
       {Case{"before headers", Fault::stall_before_headers()}, Case{"in the body", Fault::stall_after(1000)}}) {
    SCOPED_TRACE(c.name);
    HttpServer server;
    server.serve("/f", pattern(10000));
    server.inject("/f", When::always(), c.fault);
    CancellationToken token;
    auto r = request({server.url("/f")});
    dir_.write("out/file.bin", "precious");
    // Without a digest the file in place would be accepted and no request made, so reuse is
    // switched off to force the download.
    r.reuse_existing = false;
    auto transfer = start(r, token);
    std::vector<Event> seen;
    ASSERT_TRUE(next<Event::Attempt>(seen));
    // The Attempt event alone does not prove that the request has gone out. Waiting for the server
    // to see it makes sure the cancel hits a running exchange.
    ASSERT_TRUE(server.wait_for_requests("/f", 1));
    token.cancel();
    auto outcome = transfer.get();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), TransferError::cancelled());
    ASSERT_TRUE(next<Event::Failed>(seen));
    EXPECT_EQ(std::get<Event::Failed>(seen.back().value).message, "transfer was cancelled");
    EXPECT_EQ(file_contents(r.destination), "precious");
    EXPECT_FALSE(fs::exists(part_path(r.destination)));
    // The connection must be back in the budget by the time the transfer returns, or later
    // transfers would have one fewer to share.
    EXPECT_EQ(engine_->budget.open(), 0u);
  }
}

TEST_F(Engine, cancel_and_pause_reach_a_transfer_waiting_for_the_budget_or_a_retry) {
  HttpServer server;
  server.serve("/f", "payload");
  server.serve("/busy", "x");
  server.inject("/busy", When::always(), Fault::status(503));
  // With a budget of one connection, which the test then takes itself, the transfer cannot get
  // past the queue.
  ASSERT_TRUE(engine_->budget.resize(1));
  std::optional<Connection> held = engine_->budget.acquire();

  // Waiting for the budget: a pause leaves the queue, a resume joins it again.
  CancellationToken token;
  auto transfer = start(request({server.url("/f")}), token);
  ASSERT_TRUE(eventually([&] { return engine_->budget.waiting() == 1; }));
  token.pause();
  ASSERT_TRUE(eventually([&] { return engine_->budget.waiting() == 0; }));
  // Frees the connection while the transfer is paused. Nobody is queued any more, so the open
  // count stays at 0; a paused transfer that still waited would have taken it.
  held.reset();
  EXPECT_EQ(engine_->budget.open(), 0u);
  // Taken again before the resume, so that the transfer has to queue a second time and the cancel
  // meets it there.
  held = engine_->budget.acquire();
  token.resume();
  ASSERT_TRUE(eventually([&] { return engine_->budget.waiting() == 1; }));
  token.cancel();
  EXPECT_EQ(transfer.get().error(), TransferError::cancelled());
  EXPECT_EQ(engine_->budget.waiting(), 0u);
  EXPECT_EQ(server.requests("/f"), 0u);
  held.reset();

  // Waiting out a long retry delay.
  CancellationToken patient;
  auto r = request({server.url("/busy")}, "busy.bin");
  // With delays of an hour the test can finish in time only if the cancel interrupts the wait.
  // Retrying is announced before that wait begins, so it marks the moment to cancel, and the
  // single request shows that no second attempt was made.
  r.retry = RetryPolicy{5, 1h, 1h};
  auto retrying = start(r, patient);
  std::vector<Event> seen;
  ASSERT_TRUE(next<Event::Retrying>(seen));
  patient.cancel();
  EXPECT_EQ(retrying.get().error(), TransferError::cancelled());
  EXPECT_EQ(server.requests("/busy"), 1u);
}

TEST_F(Engine, pause_during_a_stalled_body_gives_back_the_connection_and_resumes_from_the_part_file) {
  HttpServer server;
  const auto body = pattern(10000);
  server.serve("/f", body, {.etag = "\"v1\""});
  // Only the first answer stalls, after 4000 of 10000 bytes; the request sent after the resume is
  // served normally.
  server.inject("/f", When::first(1), Fault::stall_after(4000));
  CancellationToken token;
  auto r = request({server.url("/f")});
  auto transfer = start(r, token);
  std::vector<Event> seen;
  ASSERT_TRUE(next<Event::Progress>(seen));
  // Without a note store the bytes have no name while they stream; a pause gives them the part's.
  EXPECT_FALSE(fs::exists(part_path(r.destination)));
  token.pause();
  // The connection count is announced again when the paused connection ends. The part file's name
  // is checked after that and not right after `pause`, which does not wait for the transfer to
  // stop.
  ASSERT_TRUE(next<Event::Connections>(seen));
  EXPECT_EQ(fs::file_size(part_path(r.destination)), 4000u);
  EXPECT_TRUE(eventually([&] { return engine_->budget.open() == 0; }));
  // Paused transfers hold no connection: another transfer gets one at once.
  EXPECT_TRUE(engine_->budget.try_acquire());
  token.resume();
  auto outcome = transfer.get();
  ASSERT_TRUE(outcome) << outcome.error().message();
  // The attempt count is still 1: a pause is not a failure and uses up none of the policy's
  // attempts.
  EXPECT_EQ(*outcome, (TransferOutcome{TransferOutcome::Downloaded{server.url("/f"), 1, 10000}}));
  EXPECT_EQ(file_contents(r.destination), body);

  const auto requests = server.received("/f");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].header("range"));
  // The second request starts at the first missing byte, 4000. The If-Range header carries the
  // validator of the first answer, so a server whose file has changed sends it whole instead of a
  // tail that does not fit.
  EXPECT_EQ(requests[1].header("range"), "bytes=4000-");
  EXPECT_EQ(requests[1].header("if-range"), "\"v1\"");
  // Joins the events already taken by `next` with the rest. Attempt 1 is announced at the start
  // and again after the resume, hence 2.
  const auto attempts = [&] {
    std::vector<Event> all = seen;
    for (auto& e : drained()) all.push_back(e);
    std::size_t count = 0;
    for (const auto& e : all)
      count += std::holds_alternative<Event::Attempt>(e.value) && std::get<Event::Attempt>(e.value).attempt == 1;
    return count;
  }();
  EXPECT_EQ(attempts, 2u);
}

TEST_F(Engine, resumes_a_broken_body_from_the_bytes_on_disk) {
  HttpServer server;
  const auto body = pattern(100000);
  server.serve("/f", body);
  // The connection breaks after 60000 of 100000 bytes. Unlike a pause this is a failure, so the
  // outcome counts two attempts.
  server.inject("/f", When::first(1), Fault::reset_after(60000));
  auto r = *request({server.url("/f")}).expect_sha1(sha1(body));
  auto outcome = run(r);
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(*outcome, (TransferOutcome{TransferOutcome::Downloaded{server.url("/f"), 2, 100000}}));
  EXPECT_EQ(file_contents(r.destination), body);
  const auto requests = server.received("/f");
  ASSERT_EQ(requests.size(), 2u);
  const auto range = requests[1].header("range");
  ASSERT_TRUE(range);
  // A reset can discard bytes that were sent but not yet read, so the exact offset is left open.
  // It must merely be more than zero, which proves that some bytes were reused.
  EXPECT_NE(*range, "bytes=0-");
}

TEST_F(Engine, starts_afresh_when_a_resumed_request_gets_the_wrong_answer) {
  const auto body = pattern(100000);
  struct Case {
    const char* name;
    Fault fault;
    std::string reason;  // of the failed resume, empty when the resume itself succeeds
  };
  // An answer that ignores the range brings the whole file and can be used at once, so two
  // requests are enough. The other three cannot be used and cost a third request.
  const std::vector<Case> cases = {
      {"ignored range", Fault::ignore_range(), ""},
      {"wrong range", Fault::content_range("bytes 0-99/100000"),
       "asked for bytes from 60000, received Some(\"bytes 0-99/100000\")"},
      {"no content-range", Fault::no_content_range(), "asked for bytes from 60000, received None"},
      {"unsatisfiable", Fault::status(416), "HTTP status 416"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpServer server;
    server.serve("/f", body);
    server.inject("/f", When::first(1), Fault::reset_after(60000));
    // The two faults hit different requests: the first is cut short so that there is something to
    // resume, and the second is that resume. A third finds no fault left.
    server.inject("/f", When::nth({2}), c.fault);
    auto r = *request({server.url("/f")}).expect_sha1(sha1(body));
    auto outcome = run(r);
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(file_contents(r.destination), body);
    // The bytes the first answer left under the part's name do not outlive the fresh download.
    EXPECT_FALSE(fs::exists(part_path(r.destination)));
    const auto requests = server.received("/f");
    if (c.reason.empty()) {
      EXPECT_EQ(requests.size(), 2u);
    } else {
      ASSERT_EQ(requests.size(), 3u);
      // The request after the rejected resume asks for the whole file, so the earlier bytes are no
      // longer counted on. The first break led to attempt 2 and the wrong answer to attempt 3,
      // which is the number looked for in the events.
      EXPECT_FALSE(requests[2].header("range"));
      std::vector<Event> all = drained();
      bool found = false;
      for (const auto& e : all) {
        if (auto* f = std::get_if<Event::Retrying>(&e.value)) found = found || f->attempt == 3;
      }
      EXPECT_TRUE(found);
    }
    // Each case uses the same destination and digest; left in place, this file would be accepted
    // and the next case would send no request.
    fs::remove(r.destination);
  }
}

TEST_F(Engine, cancel_while_waiting_for_the_destination_lock) {
  HttpServer server;
  server.serve("/f", "x");
  auto r = request({server.url("/f")});
  fs::create_directories(r.destination.parent_path());
  // The test holds the destination's lock itself, so the transfer can get no further than waiting
  // for it.
  auto held = resource_lock::acquire({r.destination});
  ASSERT_TRUE(held);
  CancellationToken token;
  auto transfer = start(r, token);
  std::vector<Event> seen;
  // Started is sent before the lock is taken, which lets the test know that the transfer is under
  // way.
  ASSERT_TRUE(next<Event::Started>(seen));
  token.cancel();
  auto outcome = transfer.get();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), TransferError::cancelled());
  EXPECT_EQ(server.requests("/f"), 0u);
  // Started was taken above, so Failed is all that remains: no Attempt, as no source is tried
  // without the lock.
  EXPECT_EQ(drained(), (std::vector<Event>{{Event::Failed{"file", "transfer was cancelled"}}}));
}

TEST_F(Engine, two_transfers_of_one_destination_do_not_overlap) {
  HttpServer server;
  server.serve("/f", pattern(5000));
  auto r = request({server.url("/f")});
  auto a = start(r, {});
  auto b = start(r, {});
  auto first = a.get();
  auto second = b.get();
  ASSERT_TRUE(first && second);
  // Whichever transfer gets the lock first downloads the file. The other waits, then finds the
  // file in place and, having no digest to check, keeps it, so one request serves both.
  EXPECT_EQ(server.requests("/f"), 1u);
  // Either thread may win, so the test does not say which. Comparing the two flags with != is true
  // when exactly one transfer found the file present.
  const bool one_of_each = (std::holds_alternative<TransferOutcome::AlreadyPresent>(first->value)) !=
                           (std::holds_alternative<TransferOutcome::AlreadyPresent>(second->value));
  EXPECT_TRUE(one_of_each);
}

TEST_F(Engine, a_watcher_hears_every_event_and_an_empty_policy_fails_cleanly) {
  auto watcher = std::make_shared<EventChannel>(event_capacity);
  // `watched_by` consumes the engine it is called on, so a copy is used. The copy shares the event
  // channel, which is why the fixture's receiver hears this transfer too.
  auto watched = TransferEngine(*engine_).watched_by(watcher);
  auto heard = watcher->subscribe();
  auto r = request({"http://127.0.0.1:1/never"});
  // With no attempts allowed the address is not contacted, no failure is recorded and the message
  // ends after the id, without a list of sources.
  r.retry.attempts = 0;
  auto outcome = watched.transfer(r, {});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message(), "all sources failed for file");
  EXPECT_TRUE(heard.try_recv().has_value());  // Started
  EXPECT_TRUE(heard.try_recv().has_value());  // Failed
  EXPECT_EQ(drained().size(), 2u);            // the engine's own channel too
}

TEST_F(Engine, downloads_over_tls_from_a_trusted_authority) {
  tervane_testkit::TestAuthority authority;
  HttpServer server(authority);
  const auto body = pattern(20000);
  server.serve("/f", body);
  // Needs an engine of its own, because trust in the test authority is set on the transport
  // through its CA file.
  auto engine = *TransferEngine::create(std::make_shared<DefaultTransport>(*DefaultTransport::create(
                                            {.ca_file = authority.ca_file(), .body_buffer = 1 << 20})),
                                        2);
  auto r = request({server.url("/f")});
  auto outcome = engine.transfer(r, {});
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(file_contents(r.destination), body);
}

// An engine with a store of resume notes, and tuning values small enough that a few hundred KiB
// already take the ranged download.
class Resume : public Engine {
 protected:
  // The base constructor has already made an engine without a store; this replaces it before the
  // test body runs.
  Resume() { remake(options()); }
  // Opens the gate before it is destroyed, so that nothing is left waiting on it.
  ~Resume() override { gate_.open(); }

  // A note is found by its destination alone, which is how a later transfer with a new request can
  // pick up what an earlier one left.
  bool has_note(const TransferRequest& r) const { return fs::exists(partials_.note_path(r.destination)); }

  // A ranged transfer of `body` whose answers all stop after 16 KiB until `gate_` opens.
  std::future<std::expected<TransferOutcome, TransferError>> start_held(HttpServer& server, const std::string& body,
                                                                        const TransferRequest& r,
                                                                        CancellationToken token) {
    server.serve("/f", body, {.etag = "\"v1\""});
    // The fault applies to each request, so every connection of a ranged download gets 16 KiB and
    // then waits. This keeps the transfer in a known state while the test acts on it.
    server.inject("/f", When::always(), Fault::hold_after(16 * kib, gate_));
    return start(r, std::move(token));
  }

  // Belongs to the fixture so that it outlives a server declared in the test body, whose answers
  // may be waiting on it.
  Gate gate_;
};

TEST_F(Resume, a_later_transfer_resumes_what_a_stopped_one_left_behind) {
  struct Case {
    const char* name;
    bool cancel;  // else the only source's answer ends early and every attempt is spent
  };
  for (const auto& c : {Case{"cancelled", true}, Case{"all sources failed", false}}) {
    SCOPED_TRACE(c.name);
    HttpServer server;
    const auto body = pattern(10000);
    server.serve("/f", body, {.etag = "\"v1\""});
    // Both faults deliver 4000 bytes. The stall leaves the transfer running until it is cancelled,
    // while the short body ends the single attempt by itself.
    server.inject("/f", When::first(1), c.cancel ? Fault::stall_after(4000) : Fault::short_body(4000));
    auto r = request({server.url("/f")});
    r.retry.attempts = 1;
    CancellationToken token;
    auto first = start(r, token);
    if (c.cancel) {
      std::vector<Event> seen;
      ASSERT_TRUE(next<Event::Progress>(seen));
      // The first Progress may come before all 4000 bytes are written, so the cancel waits for the
      // file to reach that size. The overload with an error code does not throw while the file is
      // missing; it returns a value that cannot equal 4000.
      ASSERT_TRUE(eventually([&] {
        std::error_code error;
        return fs::file_size(part_path(r.destination), error) == 4000;
      }));
      token.cancel();
    }
    const auto stopped = first.get();
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().kind(),
              c.cancel ? TransferError::Kind::Cancelled : TransferError::Kind::AllSourcesFailed);
    EXPECT_EQ(fs::file_size(part_path(r.destination)), 4000u);
    EXPECT_TRUE(has_note(r));

    auto outcome = run(r);
    ASSERT_TRUE(outcome) << outcome.error().message();
    // The counts belong to this transfer: one attempt, though the earlier transfer made one too.
    // The size is that of the whole file, 10000, not the 6000 bytes fetched now.
    EXPECT_EQ(*outcome, (TransferOutcome{TransferOutcome::Downloaded{server.url("/f"), 1, 10000}}));
    EXPECT_EQ(file_contents(r.destination), body);
    const auto requests = server.received("/f");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("range"), "bytes=4000-");
    EXPECT_EQ(requests[1].header("if-range"), "\"v1\"");
    EXPECT_FALSE(has_note(r));
    EXPECT_FALSE(fs::exists(part_path(r.destination)));
    fs::remove(r.destination);
  }
}

TEST_F(Resume, a_later_transfer_fetches_only_the_ranges_a_cancelled_one_missed) {
  HttpServer server;
  const auto body = pattern(512 * kib);
  auto r = request({server.url("/f")});
  CancellationToken token;
  auto first = start_held(server, body, r, token);
  ASSERT_TRUE(gate_.wait_for_waiting(4));  // the first answer and three range requests
  // Four answers of 16 KiB each make 64 KiB. Waiting for that total means every connection has
  // delivered its bytes before the cancel.
  ASSERT_TRUE(eventually([&] { return engine_->budget.received() >= 64 * kib; }));
  token.cancel();
  ASSERT_EQ(first.get().error(), TransferError::cancelled());
  // The note must be on disk once the cancelled transfer has returned. Its record of written
  // ranges is needed because the bytes lie in several places, so the file's length says nothing
  // about what is missing.
  const auto note = partials_.read(r.destination);
  ASSERT_TRUE(note && note->written);
  EXPECT_EQ(note->validator, "\"v1\"");
  EXPECT_EQ(engine_->budget.open(), 0u);

  // Faults are cleared before the second transfer starts; otherwise its answers would stop after
  // 16 KiB as well.
  server.clear_faults();
  gate_.open();
  // Requests seen so far, so that the checks below look at those of the second transfer alone.
  const auto before = server.requests("/f");
  auto outcome = run(r);
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(file_contents(r.destination), body);
  const auto requests = server.received("/f");
  // Guards the loop, which would pass without checking anything if the second transfer had sent no
  // request.
  ASSERT_GT(requests.size(), before);
  for (auto it = requests.begin() + static_cast<std::ptrdiff_t>(before); it != requests.end(); ++it) {
    const auto range = it->header("range");
    ASSERT_TRUE(range);
    EXPECT_NE(*range, "bytes=0-");  // the first 16 KiB were already there
    EXPECT_EQ(it->header("if-range"), "\"v1\"");
  }
  EXPECT_FALSE(has_note(r));
}

TEST_F(Resume, failures_nothing_can_resume_leave_neither_part_nor_note) {
  HttpServer server;
  server.serve("/f", pattern(1000), {.etag = "\"v1\""});

  // Wrong bytes: the check drops the note, so nothing of them is kept for later.
  auto wrong = *request({server.url("/f")}, "wrong.bin").expect_sha1(sha1("something else"));
  wrong.retry.attempts = 1;
  auto refused = run(wrong);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), TransferError::Kind::AllSourcesFailed);
  // The answer was complete and had a validator, so it would have been resumable; the failed
  // digest alone is why part and note must go. Kept, they would lead the next transfer to the same
  // wrong bytes.
  EXPECT_FALSE(fs::exists(part_path(wrong.destination)));
  EXPECT_FALSE(has_note(wrong));

  // A folder at the destination is replaced; the finished file keeps no note.
  auto blocked = request({server.url("/f")}, "blocked.bin");
  dir_.write("out/blocked.bin/inside", "a folder stands at the destination");
  auto replaced = run(blocked);
  ASSERT_TRUE(replaced) << replaced.error().message();
  EXPECT_EQ(file_contents(blocked.destination), pattern(1000));
  EXPECT_FALSE(fs::exists(part_path(blocked.destination)));
  EXPECT_FALSE(has_note(blocked));
}

// A file system takes names of up to 255 bytes; the part file's name is longer than the
// destination's, yet a destination with a name that long must still install.
TEST_F(Resume, installs_a_destination_whose_name_leaves_no_room_for_the_part_suffix) {
  struct Case {
    const char* name;
    std::string file_name;
    std::size_t size;  // 512 KiB take the ranged download
  };
  // 246 letters and the four bytes of ".jar" make 250, which leaves five bytes below the limit of
  // 255.
  const std::string long_name = std::string(246, 'm') + ".jar";
  const Case cases[] = {
      {"whole", long_name, 1000},
      {"ranged", long_name, 512 * kib},
      {"two-byte letters",
       std::string(120, 'm') +
           [] {
             // 63 letters of two bytes give 126 bytes; with the 120 before and ".jar" after, the
             // name is again 250 bytes long. Here a name shortened at an arbitrary byte could
             // split a letter in two.
             std::string letters;
             for (int i = 0; i < 63; ++i) letters += "\xC3\xA9";
             return letters;
           }() +
           ".jar",
       1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.file_name.size(), 255u);
    HttpServer server;
    const auto body = pattern(c.size);
    server.serve("/f", body, {.etag = "\"v1\""});
    auto r = request({server.url("/f")}, c.file_name);
    auto outcome = run(r);
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(file_contents(r.destination), body);
    EXPECT_FALSE(fs::exists(part_path(r.destination)));
    EXPECT_FALSE(has_note(r));
    // The first two cases share one name and carry no digest, so the file of the first would be
    // accepted in place of the second download.
    fs::remove(r.destination);
  }
}

TEST_F(Resume, a_file_that_changes_during_a_ranged_download_is_fetched_again_whole) {
  // The first answer is the old file; from the second request on the server holds a new one,
  // so the range requests that carry the old validator get the whole new file.
  // Declared before the server, whose threads may still run the route while it stops.
  const auto old_body = pattern(384 * kib);
  const auto new_body = std::string(384 * kib, 'n');
  HttpServer server;
  server.route("GET", "/f", [&](const tervane_testkit::HttpRequest& request) {
    // Request numbers start at 1, so the first request alone gets the old body and the old
    // validator.
    const bool fresh = request.number == 1;
    HttpResponse answer = HttpResponse::ok(fresh ? old_body : new_body);
    answer.ranges = true;
    answer.etag = fresh ? "\"old\"" : "\"new\"";
    return answer;
  });
  // The old answer stops after 64 of 384 KiB, and this test does not open the gate. The transfer
  // must therefore give up that answer by itself once the range requests show that the file has
  // changed.
  server.inject("/f", When::nth({1}), Fault::hold_after(64 * kib, gate_));
  auto r = request({server.url("/f")});
  auto outcome = run(r);
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(*outcome, (TransferOutcome{TransferOutcome::Downloaded{server.url("/f"), 2, 384 * kib}}));
  EXPECT_EQ(file_contents(r.destination), new_body);
  std::size_t retries = 0;
  for (const auto& e : drained()) retries += std::holds_alternative<Event::Retrying>(e.value) ? 1 : 0;
  EXPECT_EQ(retries, 1u);
  // The second attempt is a plain request: nothing of the old file was kept.
  const auto requests = server.received("/f");
  // Skips the first request, which is plain too, and looks for another without a Range header.
  // Range requests may lie in between, so its position is not fixed.
  const auto second = std::find_if(requests.begin() + 1, requests.end(),
                                   [](const tervane_testkit::HttpRequest& q) { return !q.header("range"); });
  ASSERT_NE(second, requests.end());
  EXPECT_FALSE(has_note(r));
}

TEST_F(Resume, a_file_that_changes_under_a_source_ignoring_if_range_is_not_mixed) {
  // As above, but the source serves the new file's ranges whatever If-Range says: the answers
  // to the range requests are 206 under the new validator.
  const auto old_body = pattern(384 * kib);
  const auto new_body = std::string(384 * kib, 'n');
  HttpServer server;
  server.route("GET", "/f", [&](const tervane_testkit::HttpRequest& request) {
    const auto range = request.header("range");
    // A plain request gets the whole file: the old one for the first request, the new one for any
    // later plain request. This is what lets the second attempt succeed.
    if (!range) {
      HttpResponse whole = HttpResponse::ok(request.number == 1 ? old_body : new_body);
      whole.headers.push_back({"Accept-Ranges", "bytes"});
      whole.headers.push_back({"ETag", request.number == 1 ? "\"old\"" : "\"new\""});
      return whole;
    }
    // "bytes=first-" or "bytes=first-last".
    const auto dash = range->find('-');
    // The number starts after the six characters of "bytes=". For "bytes=65536-131071" the dash is
    // at index 11, so five characters are read and the result is 65536.
    const std::uint64_t first = std::stoull(range->substr(6, dash - 6));
    // With nothing after the dash the range runs to the end of the file, whose last index is
    // 393215 for 384 KiB.
    const std::uint64_t last = dash + 1 < range->size() ? std::stoull(range->substr(dash + 1)) : new_body.size() - 1;
    // Both ends of a range are inclusive, so the length is last - first + 1: 65536 to 131071 gives
    // 65536 bytes. The new validator in the answer is the sign that these bytes do not belong with
    // the old ones.
    return HttpResponse{
        206,
        {{"Content-Range", fmt::format("bytes {}-{}/{}", first, last, new_body.size())}, {"ETag", "\"new\""}},
        new_body.substr(first, last - first + 1)};
  });
  server.inject("/f", When::nth({1}), Fault::hold_after(64 * kib, gate_));
  auto r = request({server.url("/f")});
  auto transfer = start(r, {});
  // The held first answer goes on once a range request is out, so that both files are written.
  ASSERT_TRUE(eventually([&] { return server.requests("/f") >= 2; }));
  gate_.open();
  auto outcome = transfer.get();
  ASSERT_TRUE(outcome) << outcome.error().message();
  // Compared inside EXPECT_TRUE so that a failure prints the short message and not two bodies of
  // 384 KiB.
  EXPECT_TRUE(file_contents(r.destination) == new_body) << "the two files were joined";
  EXPECT_EQ(*outcome, (TransferOutcome{TransferOutcome::Downloaded{server.url("/f"), 2, 384 * kib}}));
  EXPECT_FALSE(has_note(r));
}

TEST_F(Resume, a_pause_quickly_resumed_continues_the_same_attempt) {
  HttpServer server;
  const auto body = pattern(512 * kib);
  auto r = request({server.url("/f")});
  CancellationToken token;
  auto transfer = start_held(server, body, r, token);
  ASSERT_TRUE(gate_.wait_for_waiting(4));
  // Throws away what was announced so far. The connection counts below 4 from the start of the
  // download would otherwise be taken for the pause taking effect.
  drained();
  token.pause();
  // Once a connection has ended the download is stopping for the pause; resume right away.
  const bool stopping = eventually([&] {
    for (const auto& e : drained()) {
      if (auto* c = std::get_if<Event::Connections>(&e.value); c && c->count < 4) return true;
    }
    return false;
  });
  // Faults go first, then the gate, then the resume, so that requests sent after the resume run to
  // their end.
  server.clear_faults();
  gate_.open();
  token.resume();
  // Checked after the gate is open and the token resumed. Failing earlier would leave the transfer
  // paused, and the future's destructor would wait for it without end.
  ASSERT_TRUE(stopping);
  auto outcome = transfer.get();
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(*outcome, (TransferOutcome{TransferOutcome::Downloaded{server.url("/f"), 1, 512 * kib}}));
  EXPECT_EQ(file_contents(r.destination), body);
  // Announced again with the same number once resumed; no failure, no retry.
  std::size_t announced = 0;
  for (const auto& e : drained()) {
    // Any attempt with another number adds 100, so a sum of 1 means exactly one announcement, and
    // that for attempt 1.
    if (auto* a = std::get_if<Event::Attempt>(&e.value)) announced += a->attempt == 1 ? 1 : 100;
    EXPECT_FALSE(std::holds_alternative<Event::Retrying>(e.value));
  }
  EXPECT_EQ(announced, 1u);  // the first was drained while the pause was on its way
}

TEST_F(Resume, a_partial_answer_to_a_plain_request_counts_only_when_it_is_the_whole_file) {
  const auto body = pattern(1000);
  struct Case {
    const char* name;
    std::string content_range;
    std::string sent;
    bool accepted;
  };
  // The first slice starts at byte 0 but ends early, and the second starts elsewhere; just the
  // third covers 0 to 999 of 1000. Each body has the length its header states, so the range is
  // what decides, not a broken transfer.
  for (const auto& c : {Case{"a slice", "bytes 0-99/1000", body.substr(0, 100), false},
                        Case{"from elsewhere", "bytes 900-999/1000", body.substr(900), false},
                        Case{"the whole file", "bytes 0-999/1000", body, true}}) {
    SCOPED_TRACE(c.name);
    HttpServer server;
    server.route("GET", "/f", HttpResponse{206, {{"Content-Range", c.content_range}}, c.sent});
    auto r = request({server.url("/f")});
    // The route answers each request the same way, so one attempt is enough. The failure is still
    // marked retryable; it is this limit that keeps the list at one entry.
    r.retry.attempts = 1;
    auto outcome = run(r);
    if (c.accepted) {
      ASSERT_TRUE(outcome) << outcome.error().message();
      EXPECT_EQ(file_contents(r.destination), body);
      fs::remove(r.destination);
    } else {
      ASSERT_FALSE(outcome);
      ASSERT_EQ(outcome.error().failures().size(), 1u);
      EXPECT_EQ(outcome.error().failures()[0].reason,
                "asked for bytes from 0, received Some(\"" + c.content_range + "\")");
      EXPECT_TRUE(outcome.error().failures()[0].retryable);
      // Neither the destination nor a part file may hold the slice, since its bytes could later
      // pass for the start of the file.
      EXPECT_FALSE(fs::exists(r.destination));
      EXPECT_FALSE(fs::exists(part_path(r.destination)));
    }
  }
}

}  // namespace
}  // namespace tervane_transfer
