#include "tervane_transfer/ranged.hpp"

#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "tervane_io/flush_log.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/format.hpp"
#include "tervane_transfer/default_transport.hpp"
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
using tervane_testkit::Resource;
using tervane_testkit::When;
using testing::eventually;

using testing::kib;

When plain_ranged_get() {
  return When::matching([](const tervane_testkit::HttpRequest& r) { return !r.header("range"); });
}

class Ranged : public testing::EngineTest {
 protected:
  TransferRequest request(const std::string& body, bool digest = true) {
    auto made = EngineTest::request();
    if (digest) made = *std::move(made).expect_sha1(sha1(body));
    return made;
  }

  std::vector<std::uint64_t> connection_counts() {
    std::vector<std::uint64_t> counts;
    for (const auto& event : drain()) {
      if (auto* c = std::get_if<TransferEvent::Connections>(&event.value)) counts.push_back(c->count);
    }
    return counts;
  }

  struct HeldRun {
    bool joined = false;  // the requests came while the first answer was held
    std::expected<std::uint64_t, AttemptFailure> size;
  };
  // An attempt whose first answer holds after 32 KiB, as a large file's answer lingers, until
  // `requests` requests have come or `wait` has passed.
  HeldRun run_held(const TransferRequest& req, std::uint64_t requests, std::chrono::milliseconds wait = 5s) {
    Gate gate;
    server_.inject("/file.bin", plain_ranged_get(), Fault::hold_after(32 * kib, gate));
    auto running = std::async(std::launch::async, [&] { return attempt(req); });
    const bool joined = server_.wait_for_requests("/file.bin", requests, wait);
    gate.open();
    return {joined, running.get()};
  }

  std::vector<std::string> ranges_asked() const {
    std::vector<std::string> asked;
    for (const auto& request : server_.received("/file.bin")) asked.push_back(request.header("range").value_or("-"));
    return asked;
  }
};

TEST_F(Ranged, fills_a_large_file_over_several_connections) {
  const std::string body = pattern(512 * kib);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  // The first answer waits until a second connection has asked for its share.
  const auto [joined, size] = run_held(request(body), 2);
  ASSERT_TRUE(joined);
  ASSERT_TRUE(size) << size.error().message;
  EXPECT_EQ(*size, body.size());
  EXPECT_EQ(file_contents(destination_), body);
  EXPECT_FALSE(fs::exists(part_path(destination_)));
  EXPECT_FALSE(note_);

  const auto counts = connection_counts();
  ASSERT_FALSE(counts.empty());
  EXPECT_GE(*std::max_element(counts.begin(), counts.end()), 2u);
  EXPECT_LE(*std::max_element(counts.begin(), counts.end()), 4u);  // the budget's size
  EXPECT_EQ(std::count(counts.begin(), counts.end(), 0u), 0);
  // Task 0 is the plain GET; every further connection asks for a range with If-Range.
  const auto received = server_.received("/file.bin");
  ASSERT_GE(received.size(), 2u);
  EXPECT_FALSE(received[0].header("range"));
  for (std::size_t i = 1; i < received.size(); ++i) EXPECT_EQ(received[i].header("if-range"), "\"v1\"");
  EXPECT_EQ(engine_->budget.open(), 0u);
}

// A link left at the part's name by something else writing the folder is replaced when the
// pieces start afresh, and the file it leads to keeps its bytes.
TEST_F(Ranged, a_fresh_download_replaces_a_link_at_the_part_name) {
  const std::string body = pattern(512 * kib);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  const fs::path outside = destination_.parent_path().parent_path() / "private.txt";
  fs::create_directories(destination_.parent_path());
  std::ofstream(outside) << "private";
  fs::create_symlink(outside, part_path(destination_));
  const auto size = attempt(request(body));
  ASSERT_TRUE(size) << size.error().message;
  EXPECT_EQ(file_contents(destination_), body);
  EXPECT_EQ(file_contents(outside), "private");
}

// A checked download is hashed as its written prefix grows: every connection asks for one
// bounded piece after another from the front, never for half of what is left.
TEST_F(Ranged, a_checked_download_fills_the_file_front_first_in_bounded_pieces) {
  const std::string body = pattern(512 * kib);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  const auto [joined, size] = run_held(request(body), 3);
  ASSERT_TRUE(joined);
  ASSERT_TRUE(size) << size.error().message;
  EXPECT_EQ(file_contents(destination_), body);

  const auto asked = ranges_asked();
  ASSERT_GE(asked.size(), 3u);
  for (std::size_t i = 1; i < asked.size(); ++i) {
    SCOPED_TRACE(asked[i]);
    std::uint64_t first = 0, last = 0;
    ASSERT_EQ(std::sscanf(asked[i].c_str(), "bytes=%lu-%lu", &first, &last), 2);
    EXPECT_LE(last - first + 1, 64 * kib);
  }
}

TEST_F(Ranged, small_files_and_full_budgets_stay_on_one_connection) {
  const std::string body = pattern(32 * kib);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  ASSERT_TRUE(attempt(request(body)));
  EXPECT_EQ(server_.requests("/file.bin"), 1u);
  EXPECT_TRUE(connection_counts().empty());

  fs::remove(destination_);
  const std::string large = pattern(256 * kib, 3);
  server_.serve("/file.bin", large, {.etag = "\"v2\""});
  std::vector<Connection> held;
  for (int i = 0; i < 3; ++i) held.push_back(*engine_->budget.try_acquire());  // with the attempt's own: full
  ASSERT_TRUE(attempt(request(large)));
  EXPECT_EQ(file_contents(destination_), large);
  EXPECT_EQ(server_.requests("/file.bin"), 2u);
}

TEST_F(Ranged, a_cap_of_one_connection_a_file_keeps_one_connection) {
  auto capped = options();
  capped.max_connections_per_file = 1;
  remake(std::move(capped));
  const std::string body = pattern(512 * kib);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  // The first answer lingers, so a spare would have time to join.
  const auto [joined, size] = run_held(request(body), 2, 500ms);
  EXPECT_FALSE(joined);
  ASSERT_TRUE(size) << size.error().message;
  EXPECT_EQ(file_contents(destination_), body);
  EXPECT_EQ(server_.requests("/file.bin"), 1u);
  for (const auto count : connection_counts()) EXPECT_LE(count, 1u);
}

// Every fault of the test kit on the range requests: the attempt fails (or copes), keeps what
// it wrote in its note, and the next attempt resumes from the note to a correct file.
TEST_F(Ranged, survives_every_fault_and_resumes_from_its_note) {
  struct Case {
    const char* name;
    std::vector<Fault> faults;
    std::optional<std::string> failure;  // the text, when the attempt must fail with exactly it
    bool succeeds = false;
  };
  const std::vector<Case> cases = {
      {"status 503", {Fault::status(503)}, "HTTP status 503"},
      {"status 404", {Fault::status(404)}, "HTTP status 404"},
      {"wrong content-range", {Fault::content_range("bytes 0-99/2000")}, std::nullopt},
      {"no content-range", {Fault::no_content_range()}, std::nullopt},
      {"close before headers", {Fault::close_before_headers()}, std::nullopt},
      {"reset before headers", {Fault::reset_before_headers()}, std::nullopt},
      {"short body", {Fault::short_body(1000)}, std::nullopt},
      {"short body, no length",
       {Fault::remove_header("Content-Length"), Fault::short_body(1000)},
       "the answer ended before its range"},
      {"reset after", {Fault::reset_after(1000)}, std::nullopt},
      {"no content-length", {Fault::remove_header("Content-Length")}, std::nullopt, true},
      {"chunked", {Fault::chunked(4096)}, std::nullopt, true},
      {"throttled", {Fault::throttle(64 * 1024, 1ms)}, std::nullopt, true},
      {"added header", {Fault::add_header("X-Extra", "1")}, std::nullopt, true},
      {"redirect answer",
       {Fault::respond(tervane_testkit::HttpResponse::redirect(302, "/elsewhere"))},
       "HTTP status 404"},
  };
  server_.route("GET", "/elsewhere", tervane_testkit::HttpResponse::text(404, "gone"));
  const std::string body = pattern(384 * kib);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(destination_);
    partials_.remove(destination_);
    note_.reset();
    server_.clear_faults();
    server_.serve("/file.bin", body, {.etag = "\"v1\""});
    // The first answer holds after 64 KiB so that the range requests meet the fault while it
    // is still streaming.
    Gate gate;
    server_.inject("/file.bin", plain_ranged_get(), Fault::hold_after(64 * kib, gate));
    for (const auto& fault : c.faults) server_.inject("/file.bin", When::ranged(), fault);
    const auto req = request(body);
    const auto before = server_.requests("/file.bin");
    auto running = std::async(std::launch::async, [&] { return attempt(req); });
    ASSERT_TRUE(server_.wait_for_requests("/file.bin", before + 2));
    // A failing fault must stop the download while the first answer is still held.
    if (c.succeeds) gate.open();
    const auto first = running.get();
    gate.open();
    if (c.succeeds) {
      ASSERT_TRUE(first) << first.error().message;
      EXPECT_EQ(file_contents(destination_), body);
      continue;
    }
    ASSERT_FALSE(first);
    ASSERT_EQ(first.error().kind, AttemptFailure::Kind::Failed) << first.error().message;
    if (c.failure) {
      EXPECT_EQ(first.error().message, *c.failure);
    }
    if (std::string_view(c.name).starts_with("wrong")) {
      EXPECT_TRUE(first.error().message.starts_with("asked for bytes from ")) << first.error().message;
      EXPECT_TRUE(first.error().message.ends_with(", received Some(\"bytes 0-99/2000\")")) << first.error().message;
    }
    if (std::string_view(c.name).starts_with("no content-range")) {
      EXPECT_TRUE(first.error().message.ends_with(", received None")) << first.error().message;
    }
    // The note lists what was written, on disk and in the slot.
    ASSERT_TRUE(note_ && note_->written);
    EXPECT_EQ(partials_.read(destination_), note_);
    EXPECT_EQ(note_->written->length, body.size());

    const Note first_note = *note_;
    server_.clear_faults();
    const auto asked_before = server_.requests("/file.bin");
    const auto second = attempt(request(body));
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(file_contents(destination_), body);
    const auto asked = server_.received("/file.bin");
    ASSERT_GT(asked.size(), asked_before);
    if (!first_note.written->ranges.empty()) {
      // Resumed: the second attempt's first request asks for the first missing byte.
      // (A request of the first attempt that was dropped in flight may still arrive late.)
      const Kept kept{first_note.written->length, first_note.written->ranges};
      const auto resumed_from = fmt::format("bytes={}-", kept.first_missing());
      EXPECT_TRUE(std::any_of(asked.begin() + static_cast<std::ptrdiff_t>(asked_before), asked.end(),
                              [&](const auto& r) { return r.header("range") == resumed_from; }));
    }
  }
}

TEST_F(Ranged, resumes_only_the_missing_ranges_from_a_note) {
  const std::string body = pattern(256 * kib);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  // A part file sized in advance whose second quarter and last byte range are written.
  const fs::path part = part_path(destination_);
  fs::create_directories(part.parent_path());
  {
    std::string prepared(body.size(), '\0');
    prepared.replace(64 * kib, 64 * kib, body.substr(64 * kib, 64 * kib));
    prepared.replace(200 * kib, 56 * kib, body.substr(200 * kib));
    std::ofstream(part, std::ios::binary) << prepared;
  }
  note_ = Note{part, server_.url("/file.bin"), "\"v1\"", std::nullopt,
               Written{{{64 * kib, 128 * kib}, {200 * kib, 256 * kib}}, body.size()}};

  const auto size = attempt(request(body, false));
  ASSERT_TRUE(size) << size.error().message;
  EXPECT_EQ(file_contents(destination_), body);
  const auto received = server_.received("/file.bin");
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0].header("range"), "bytes=0-");
  EXPECT_EQ(received[0].header("if-range"), "\"v1\"");
  // Nothing already written was asked for again.
  for (const auto& r : received) {
    const auto range = r.header("range");
    ASSERT_TRUE(range);
    EXPECT_FALSE(range->starts_with("bytes=65536-")) << *range;
  }
}

// A whole-file answer to a range request under the validator that was sent (or without any
// validator at all) only says that the source ignores ranges: the first connection reads on.
TEST_F(Ranged, a_source_that_ignores_ranges_is_read_by_one_connection_whatever_its_validators) {
  struct Case {
    const char* name;
    std::optional<std::string> etag, last_modified;
  };
  const Case cases[] = {
      {"none", std::nullopt, std::nullopt},
      {"etag", "\"v1\"", std::nullopt},
      {"last-modified", std::nullopt, "Tue, 15 Nov 1994 08:12:31 GMT"},
      {"both", "\"v1\"", "Tue, 15 Nov 1994 08:12:31 GMT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.clear_faults();
    fs::remove(destination_);
    const std::string body = pattern(384 * kib, static_cast<int>(c.name[0]));
    server_.serve("/file.bin", body, {.etag = c.etag, .last_modified = c.last_modified});
    const auto before = server_.requests("/file.bin");
    Gate gate;
    server_.inject("/file.bin", When::nth({before + 1}), Fault::hold_after(64 * kib, gate));
    server_.inject("/file.bin", When::ranged(), Fault::ignore_range());
    const auto req = request(body);
    auto running = std::async(std::launch::async, [&] { return attempt(req); });
    ASSERT_TRUE(server_.wait_for_requests("/file.bin", before + 2));
    gate.open();
    const auto result = running.get();
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(file_contents(destination_), body);
    if (c.etag || c.last_modified) {
      EXPECT_TRUE(server_.received("/file.bin")[before + 1].header("if-range"));
    }
  }
}

// Under another validator, or none where one was sent, the file itself changed: the ranges
// written belong to the old file. The attempt starts afresh, and the next one reads the
// source whole on one connection instead of meeting the same answer again.
TEST_F(Ranged, a_whole_file_answer_under_another_validator_starts_afresh_without_ranges) {
  const std::string body = pattern(384 * kib);
  const std::string other = pattern(384 * kib, 7);
  for (const auto& changed : {HttpResponse::ok(other).with_header("ETag", "\"v2\""), HttpResponse::ok(other)}) {
    SCOPED_TRACE(changed.headers.size());
    server_.clear_faults();
    sequential_.clear();
    fs::remove(destination_);
    server_.serve("/file.bin", body, {.etag = "\"v1\""});
    const auto first = server_.requests("/file.bin");
    Gate gate;
    server_.inject("/file.bin", When::nth({first + 1}), Fault::hold_after(64 * kib, gate));
    server_.inject("/file.bin", When::ranged(), Fault::respond(changed));
    const auto req = request(body, false);
    auto running = std::async(std::launch::async, [&] { return attempt(req); });
    const auto result = running.get();  // the first answer stays held until the download stops
    gate.open();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AttemptFailure::failed("the file changed on the server during the download", true));
    EXPECT_FALSE(note_);
    EXPECT_FALSE(fs::exists(partials_.note_path(destination_)));

    drain();
    const auto again = attempt(req);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(file_contents(destination_), body);
    // One connection throughout: the ranged download, which announces its connections, never began.
    for (const auto& event : drain()) EXPECT_FALSE(std::holds_alternative<TransferEvent::Connections>(event.value));
  }
}

TEST_F(Ranged, a_first_body_that_starts_no_missing_range_is_refused) {
  const std::string body = pattern(128 * kib);
  const auto req = request(body);
  AttemptContext context{*engine_, req, part_path(destination_), note_, CancellationToken()};
  const auto result =
      download_pieces(context, req.sources.front(),
                      Handover{Body(), 100, RangedPlan{{{0, 64 * kib}}, std::nullopt}, body.size(), std::nullopt});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AttemptFailure::failed("nothing is missing at byte 100", true));
  EXPECT_FALSE(note_);
  EXPECT_EQ(server_.requests("/file.bin"), 0u);
}

TEST_F(Ranged, a_verified_mismatch_leaves_no_note) {
  const std::string body = pattern(256 * kib);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  auto req = *request(body, false).expect_sha1(std::string(40, '0'));
  const auto result = attempt(req);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            AttemptFailure::failed(fmt::format("SHA-1 was {}, expected {}", sha1(body), std::string(40, '0')), true));
  EXPECT_FALSE(note_);
  EXPECT_FALSE(fs::exists(partials_.note_path(destination_)));
  EXPECT_FALSE(fs::exists(destination_));
}

class RangedPause : public Ranged {
 protected:
  // Starts a download whose range requests all hold after 16 KiB, and waits until they do.
  std::future<std::expected<std::uint64_t, AttemptFailure>> start_held(const std::string& body,
                                                                       CancellationToken token) {
    server_.serve("/file.bin", body, {.etag = "\"v1\""});
    server_.inject("/file.bin", When::always(), Fault::hold_after(16 * kib, gate_));
    request_ = request(body);
    auto running = std::async(std::launch::async, [this, token] { return attempt(*request_, token); });
    EXPECT_TRUE(gate_.wait_for_waiting(4));  // the first answer and three range requests
    return running;
  }

  // Releases held answers whatever a test left behind, so a failed test cannot hang.
  ~RangedPause() override { gate_.open(); }

  Gate gate_;
  std::optional<TransferRequest> request_;
};

TEST_F(RangedPause, pause_stops_every_connection_and_keeps_the_written_ranges) {
  CancellationToken token;
  auto running = start_held(pattern(512 * kib), token);
  ASSERT_TRUE(eventually([&] { return engine_->budget.received() >= 64 * kib; }));
  token.pause();
  const auto result = running.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, AttemptFailure::Kind::Paused);
  ASSERT_TRUE(note_ && note_->written);
  std::uint64_t written = 0;
  for (const auto& range : note_->written->ranges) written += range.length();
  EXPECT_EQ(written, 64 * kib);
  EXPECT_EQ(partials_.read(destination_), note_);
  EXPECT_EQ(engine_->budget.open(), 0u);

  // Resumed: the gaps are fetched and the file completes.
  gate_.open();
  server_.clear_faults();
  token.resume();
  const auto resumed = attempt(*request_, token);
  ASSERT_TRUE(resumed) << resumed.error().message;
  EXPECT_EQ(file_contents(destination_), pattern(512 * kib));
}

// A note vouches for the ranges it names: the next start does not fetch them again, and a
// request of the same source resumes from it with or without a digest to check the end. Every
// note is published only after the part's data it names has been flushed.
TEST_F(RangedPause, a_note_is_published_after_the_ranges_it_names_reach_the_disk) {
  for (const bool digest : {false, true}) {
    SCOPED_TRACE(digest ? "with a digest" : "without a digest");
    const std::string body = pattern(512 * kib, digest ? 1 : 2);
    fs::remove(part_path(destination_));
    partials_.remove(destination_);
    note_.reset();
    server_.clear_faults();
    Gate gate;
    server_.serve("/file.bin", body, {.etag = "\"v1\""});
    server_.inject("/file.bin", When::always(), Fault::hold_after(16 * kib, gate));
    const auto req = request(body, digest);
    CancellationToken token;
    auto running = std::async(std::launch::async, [&] {
      tervane_io::FlushLog log;
      auto result = attempt(req, token);
      return std::pair(std::move(result), log.steps());
    });
    const bool held = gate.wait_for_waiting(4);
    const bool received = held && eventually([&] { return engine_->budget.received() >= 64 * kib; });
    token.pause();
    const auto [result, steps] = running.get();
    gate.open();
    ASSERT_TRUE(held && received);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, AttemptFailure::Kind::Paused);
    ASSERT_TRUE(note_ && note_->written && !note_->written->ranges.empty());

    using tervane_io::FlushStep;
    const FlushStep part_flushed{FlushStep::Data, part_path(destination_)};
    const FlushStep note_published{FlushStep::Rename, partials_.note_path(destination_)};
    std::size_t published = 0;
    auto since = steps.begin();
    for (auto step = steps.begin(); step != steps.end(); ++step) {
      if (*step != note_published) continue;
      ++published;
      EXPECT_NE(std::find(since, step, part_flushed), step) << "note " << published << " came before its data";
      since = step;
    }
    EXPECT_EQ(published, 2u);  // when the pieces begin and when they stop
  }
}

// Something else writing the destination's folder may put a link at the part's name while the
// pieces are under way: a connection that joins later must not write through it.
TEST_F(RangedPause, a_connection_that_joins_later_does_not_write_through_a_link_at_the_part_name) {
  const std::string body = pattern(512 * kib);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  server_.inject("/file.bin", When::always(), Fault::hold_after(16 * kib, gate_));
  const fs::path outside = dir_.path() / "private.bin";
  const std::string kept(body.size(), 'x');
  std::ofstream(outside, std::ios::binary) << kept;
  // Only the first answer and the spare start; the rest join once the budget frees up.
  std::vector<Connection> held;
  for (int i = 0; i < 2; ++i) held.push_back(*engine_->budget.try_acquire());
  request_ = request(body, false);
  auto running = std::async(std::launch::async, [&] { return attempt(*request_); });
  const bool started = gate_.wait_for_waiting(2);
  if (started) {
    const fs::path part = part_path(destination_);
    fs::remove(part);
    fs::create_symlink(outside, part);
  }
  held.clear();
  // Joined: held in its turn, or ended by the link as the download's failure.
  EXPECT_TRUE(
      eventually([&] { return gate_.wait_for_waiting(4, 10ms) || running.wait_for(0s) == std::future_status::ready; }));
  gate_.open();
  const auto result = running.get();
  ASSERT_TRUE(started);
  const auto counts = connection_counts();
  ASSERT_FALSE(counts.empty());
  EXPECT_GE(*std::max_element(counts.begin(), counts.end()), 3u);
  EXPECT_TRUE(file_contents(outside) == kept);
  if (result) {
    EXPECT_FALSE(fs::is_symlink(destination_));
  }
}

TEST_F(RangedPause, a_pause_that_is_over_before_the_connections_stop_still_ends_as_paused) {
  CancellationToken token;
  auto running = start_held(pattern(512 * kib), token);
  drain();
  token.pause();
  // Once a connection has ended the download is stopping for the pause; resume right away.
  const bool stopping = eventually([&] { return !connection_counts().empty(); });
  token.resume();
  if (!stopping) gate_.open();
  ASSERT_TRUE(stopping);
  const auto result = running.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, AttemptFailure::Kind::Paused);
}

TEST_F(RangedPause, cancel_ends_as_cancelled_with_the_note_kept) {
  CancellationToken token;
  auto running = start_held(pattern(512 * kib), token);
  token.cancel();
  const auto result = running.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, AttemptFailure::Kind::Cancelled);
  EXPECT_TRUE(note_ && note_->written);
}

}  // namespace
}  // namespace tervane_transfer
