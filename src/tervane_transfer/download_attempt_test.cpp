#include "tervane_transfer/download_attempt.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_child.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/testing/bytes.hpp"
#include "tervane_transfer/testing/engine_fixture.hpp"
#include "tervane_transfer/testing/eventually.hpp"

namespace tervane_transfer {
namespace {

namespace fs = std::filesystem;

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
using tervane_testkit::file_contents;
using testing::pattern;
using namespace std::chrono_literals;
using tervane_testkit::Fault;
using tervane_testkit::Gate;
using tervane_testkit::HttpResponse;
using tervane_testkit::HttpServer;
using tervane_testkit::When;
using testing::eventually;

using testing::kib;

When plain_get() {
  return When::matching([](const tervane_testkit::HttpRequest& r) { return !r.header("range"); });
}

// The engine's own tuning values, with the fixture's note store.
class Attempt : public testing::EngineTest {
 protected:
  Attempt() { remake(EngineOptions{.partials = partials_}); }

  // A sequential part of `kept` bytes from this source with validator "v1".
  void keep_prefix(const std::string& body, std::size_t kept) {
    fs::create_directories(destination_.parent_path());
    std::ofstream(part_path(destination_), std::ios::binary) << body.substr(0, kept);
    note_ = Note{part_path(destination_), server_.url("/file.bin"), "\"v1\"", std::nullopt, std::nullopt};
  }

  std::vector<TransferEvent::Progress> progress() {
    std::vector<TransferEvent::Progress> seen;
    for (;;) {
      auto item = events_.try_recv();
      if (item.empty() || item.closed()) break;
      if (!item.has_value()) continue;
      if (auto* p = std::get_if<TransferEvent::Progress>(&item->value)) seen.push_back(*p);
    }
    return seen;
  }
};

TEST_F(Attempt, streams_a_small_file_and_reports_progress_to_its_size) {
  const std::string body = pattern(1000);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  auto req = request();
  req.expected_size = 1000;
  const auto size = attempt(req);
  ASSERT_TRUE(size) << size.error().message;
  EXPECT_EQ(*size, 1000u);
  EXPECT_EQ(file_contents(destination_), body);
  EXPECT_FALSE(note_);
  const auto seen = progress();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().received, 1000u);
  EXPECT_EQ(seen.back().total, 1000u);
}

// Something else writing the destination's folder may leave a link at the part's name: the
// download replaces it and never writes through it, nor resumes from what it leads to.
TEST_F(Attempt, a_link_at_the_part_name_is_replaced_not_written_through) {
  const std::string body = pattern(1000);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  const fs::path outside = destination_.parent_path().parent_path() / "private.txt";
  fs::create_directories(destination_.parent_path());
  std::ofstream(outside) << body.substr(0, 600) << "private";
  fs::create_symlink(outside, part_path(destination_));
  note_ = Note{part_path(destination_), server_.url("/file.bin"), "\"v1\"", std::nullopt, std::nullopt};
  ASSERT_TRUE(attempt(request()));
  EXPECT_EQ(file_contents(destination_), body);
  EXPECT_EQ(file_contents(outside), body.substr(0, 600) + "private");
  const auto asked = server_.received("/file.bin");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_FALSE(asked[0].header("range"));
}

// A second name of someone else's file at the part's name is no part of ours either: neither
// truncated and filled from the start nor resumed into.
TEST_F(Attempt, a_second_name_at_the_part_name_is_replaced_not_written_through) {
  const std::string body = pattern(1000);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  for (const bool noted : {false, true}) {
    SCOPED_TRACE(noted ? "with a note that would continue it" : "without a note");
    const fs::path outside = destination_.parent_path().parent_path() / "private.txt";
    fs::create_directories(destination_.parent_path());
    fs::remove(destination_);
    fs::remove(part_path(destination_));
    const std::string kept = body.substr(0, 600) + "private";
    std::ofstream(outside, std::ios::binary | std::ios::trunc) << kept;
    fs::create_hard_link(outside, part_path(destination_));
    note_.reset();
    if (noted) note_ = Note{part_path(destination_), server_.url("/file.bin"), "\"v1\"", std::nullopt, std::nullopt};
    ASSERT_TRUE(attempt(request()));
    EXPECT_EQ(file_contents(destination_), body);
    EXPECT_EQ(file_contents(outside), kept);
  }
}

// Runs `call` on a thread and tells whether it returned within a generous wait. A call still
// waiting for a reader of `fifo` after that is let go by one, so a regression fails rather
// than hangs; the readers stay open until the call is over, so its writes do not kill the test.
bool returns_without_a_reader(const fs::path& fifo, const std::function<void()>& call) {
  std::packaged_task<void()> task(call);
  auto done = task.get_future();
  std::thread thread(std::move(task));
  const bool returned = done.wait_for(10s) == std::future_status::ready;
  std::vector<int> readers;
  while (done.wait_for(50ms) != std::future_status::ready) {
    if (const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); reader >= 0)
      readers.push_back(reader);
  }
  thread.join();
  for (const int reader : readers) ::close(reader);
  done.get();
  return returned;
}

TEST_F(Attempt, a_fifo_at_the_part_name_is_replaced_without_waiting_for_a_reader) {
  const std::string body = pattern(1000);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  fs::create_directories(destination_.parent_path());
  const fs::path fifo = part_path(destination_);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::optional<std::expected<std::uint64_t, AttemptFailure>> result;
  EXPECT_TRUE(returns_without_a_reader(fifo, [&] { result = attempt(request()); }));
  ASSERT_TRUE(result && *result);
  EXPECT_EQ(file_contents(destination_), body);
}

TEST_F(Attempt, resumes_a_kept_prefix_with_if_range) {
  const std::string body = pattern(1000);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  keep_prefix(body, 600);
  ASSERT_TRUE(attempt(request()));
  EXPECT_EQ(file_contents(destination_), body);
  const auto asked = server_.received("/file.bin");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].header("range"), "bytes=600-");
  EXPECT_EQ(asked[0].header("if-range"), "\"v1\"");
}

TEST_F(Attempt, a_whole_file_answer_to_a_resume_starts_from_byte_zero) {
  const std::string body = pattern(1000, 5);
  server_.serve("/file.bin", body, {.etag = "\"v2\""});  // changed: If-Range "v1" no longer matches
  keep_prefix(pattern(1000), 600);
  ASSERT_TRUE(attempt(request()));
  EXPECT_EQ(file_contents(destination_), body);
}

TEST_F(Attempt, wrong_answers_to_a_resume_drop_the_note) {
  const std::string body = pattern(2000);
  struct Case {
    Fault fault;
    std::string message;
  };
  const auto slice = [&](std::string range, std::string etag, std::string sent) {
    return Fault::respond(
        HttpResponse{206, {{"Content-Range", std::move(range)}, {"ETag", std::move(etag)}}, std::move(sent)});
  };
  const Case cases[] = {
      {Fault::status(416), "HTTP status 416"},
      {Fault::content_range("bytes 0-99/2000"), "asked for bytes from 1000, received Some(\"bytes 0-99/2000\")"},
      {Fault::no_content_range(), "asked for bytes from 1000, received None"},
      // A server that caps its ranges: the file would be published without its last 500 bytes.
      {slice("bytes 1000-1499/2000", "\"v1\"", body.substr(1000, 500)),
       "asked for bytes from 1000, received Some(\"bytes 1000-1499/2000\")"},
      // The file has grown since: its first bytes and the old file's kept ones would be joined.
      {Fault::content_range("bytes 1000-1999/3000"),
       "asked for bytes from 1000, received Some(\"bytes 1000-1999/3000\")"},
      // A server that ignores If-Range serves the rest of its new file.
      {slice("bytes 1000-1999/2000", "\"v2\"", pattern(2000, 3).substr(1000)),
       "the file changed on the server since its part was written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    server_.clear_faults();
    server_.serve("/file.bin", body, {.etag = "\"v1\""});
    server_.inject("/file.bin", When::ranged(), c.fault);
    keep_prefix(body, 1000);
    const auto result = attempt(request());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AttemptFailure::failed(c.message, true));
    EXPECT_FALSE(note_);

    // Without the note the next attempt is a plain GET.
    const auto before = server_.requests("/file.bin");
    ASSERT_TRUE(attempt(request()));
    EXPECT_FALSE(server_.received("/file.bin")[before].header("range"));
    EXPECT_EQ(file_contents(destination_), body);
  }
}

TEST_F(Attempt, a_partial_answer_to_a_plain_request_must_be_the_whole_file) {
  const std::string body = pattern(1000);
  server_.route("GET", "/file.bin", HttpResponse{206, {{"Content-Range", "bytes 0-99/1000"}}, body.substr(0, 100)});
  auto result = attempt(request());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AttemptFailure::failed("asked for bytes from 0, received Some(\"bytes 0-99/1000\")", true));
  EXPECT_FALSE(fs::exists(destination_));

  server_.route("GET", "/file.bin", HttpResponse{206, {{"Content-Range", "bytes 0-999/1000"}}, body});
  result = attempt(request());
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(file_contents(destination_), body);
}

TEST_F(Attempt, a_broken_body_keeps_the_note_and_the_next_attempt_asks_for_the_rest) {
  const std::string body = pattern(1000);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  server_.inject("/file.bin", When::first(1), Fault::short_body(600));
  const auto failed = attempt(request());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, AttemptFailure::Kind::Failed);
  EXPECT_TRUE(failed.error().retryable);
  ASSERT_TRUE(note_);
  EXPECT_EQ(partials_.read(destination_), note_);

  ASSERT_TRUE(attempt(request()));
  EXPECT_EQ(server_.received("/file.bin")[1].header("range"), "bytes=600-");
  EXPECT_EQ(file_contents(destination_), body);
}

TEST_F(Attempt, too_many_bytes_fail_the_size_check_and_drop_the_total) {
  const std::string body = pattern(1000);
  server_.serve("/file.bin", body);
  auto req = request();
  req.expected_size = 900;
  const auto result = attempt(req);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AttemptFailure::failed("file size was 1000, expected 900", true));
  EXPECT_FALSE(note_);
  const auto seen = progress();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().received, 1000u);
  EXPECT_EQ(seen.back().total, std::nullopt);
}

// A body that does not end (or one far longer than the file) is cut off once it passes the
// expected size, instead of being written to the disk until the end.
TEST_F(Attempt, a_body_past_the_expected_size_is_cut_off_there) {
  struct Endless final : Transport {
    struct Source final : BodySource {
      explicit Source(std::shared_ptr<std::atomic<std::size_t>> polls) : polls(std::move(polls)) {}
      BodyPoll poll() override {
        BodyPoll next;
        // Bounded only so that a download that reads on ends the test instead of hanging it.
        if (++*polls > 1024) {
          next.state = BodyPoll::State::End;
          return next;
        }
        next.state = BodyPoll::State::Chunk;
        next.chunk.assign(64 * kib, 'x');
        return next;
      }
      void set_waker(std::function<void()>) override {}
      std::shared_ptr<std::atomic<std::size_t>> polls;
    };
    PendingResponse start(HttpRequest) const override {
      TransportResponse response;
      response.body = Body(std::make_unique<Source>(polls));
      return PendingResponse::ready(std::move(response));
    }
    std::shared_ptr<std::atomic<std::size_t>> polls = std::make_shared<std::atomic<std::size_t>>(0);
  };
  const auto endless = std::make_shared<Endless>();
  transport_ = endless;
  remake(EngineOptions{.partials = partials_});
  auto req = request();
  req.expected_size = 100 * kib;
  const auto result = attempt(req);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AttemptFailure::failed("file size was 131072, expected 102400", true));
  EXPECT_EQ(*endless->polls, 2u);
  EXPECT_FALSE(note_);
  EXPECT_FALSE(fs::exists(destination_));
}

TEST_F(Attempt, a_source_from_a_document_never_reads_the_local_disk) {
  auto req = *TransferRequest::create("file", {"file:///etc/passwd"}, destination_);
  const Connection held = engine_->budget.acquire();
  AttemptContext context{*engine_, req, part_path(destination_), note_, CancellationToken()};
  const auto result = download_once(context, req.sources.front());
  ASSERT_FALSE(result);
  EXPECT_FALSE(result.error().retryable);
  EXPECT_FALSE(fs::exists(destination_));
}

TEST_F(Attempt, pause_and_cancel_end_the_attempt_while_the_server_stalls) {
  server_.serve("/file.bin", pattern(1000));
  server_.inject("/file.bin", When::always(), Fault::stall_before_headers());
  for (const bool cancel : {false, true}) {
    CancellationToken token;
    auto running = std::async(std::launch::async, [&] { return attempt(request(), token); });
    ASSERT_TRUE(eventually([&] { return server_.in_flight("/file.bin") > 0; }));
    cancel ? token.cancel() : token.pause();
    const auto result = running.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, cancel ? AttemptFailure::Kind::Cancelled : AttemptFailure::Kind::Paused);
  }
}

// A large body on one connection is hashed on another thread while it is written: the file is
// still checked against its digest, and a resumed one against the digest of the whole file.
TEST_F(Attempt, a_large_body_hashed_beside_its_download_is_still_checked_whole) {
  auto options = this->options();
  options.max_connections_per_file = 1;
  remake(options);
  const std::string body = pattern(6 * 1024 * kib + 123);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  struct Case {
    const char* name;
    std::string digest;
    std::size_t kept;
    bool installs;
  };
  const Case cases[] = {
      {"right digest", testing::sha1(body), 0, true},
      {"wrong digest", testing::sha1(body + "x"), 0, false},
      {"resumed, right digest", testing::sha1(body), 1024 * kib, true},
      {"no digest", "", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(destination_.parent_path());
    note_.reset();
    auto req = c.digest.empty() ? request() : *request().expect_sha1(c.digest);
    if (c.kept > 0) {
      keep_prefix(body, c.kept);
      note_->digest = req.expected_digest;
    }
    const auto size = attempt(req);
    EXPECT_EQ(size.has_value(), c.installs);
    EXPECT_EQ(fs::exists(destination_), c.installs);
    if (c.installs) {
      EXPECT_EQ(file_contents(destination_), body);
      const auto asked = server_.received("/file.bin");
      EXPECT_EQ(asked.back().header("range").has_value(), c.kept > 0);
    } else {
      ASSERT_FALSE(size);
      EXPECT_NE(size.error().message.find("SHA-1 was " + testing::sha1(body)), std::string::npos)
          << size.error().message;
    }
  }
}

// A large body on one connection goes into the file as it arrives: it still stops past the
// expected size, and a cancelled one keeps what arrived for the next attempt, its file left
// alone once the attempt returned.
TEST_F(Attempt, a_large_body_written_as_it_arrives_keeps_the_size_check_and_cancellation) {
  auto options = this->options();
  options.max_connections_per_file = 1;
  remake(options);
  const std::string body = pattern(12 * 1024 * kib + 5);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});

  auto small = request();
  small.expected_size = 5 * 1024 * kib;
  const auto oversized = attempt(small);
  ASSERT_FALSE(oversized);
  EXPECT_TRUE(oversized.error().message.starts_with("file size was ")) << oversized.error().message;
  EXPECT_TRUE(oversized.error().message.ends_with(", expected 5242880")) << oversized.error().message;
  EXPECT_FALSE(note_);
  EXPECT_FALSE(fs::exists(destination_));

  fs::remove_all(destination_.parent_path());
  server_.inject("/file.bin", When::nth({2}), Fault::throttle(256 * kib, 20ms));
  CancellationToken token;
  auto running = std::async(std::launch::async, [&] { return attempt(request(), token); });
  ASSERT_TRUE(eventually([&] {
    std::error_code error;
    return fs::file_size(part_path(destination_), error) >= 1024 * kib && !error;
  }));
  token.cancel();
  const auto cancelled = running.get();
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().kind, AttemptFailure::Kind::Cancelled);
  ASSERT_TRUE(note_);
  const auto kept = fs::file_size(part_path(destination_));
  EXPECT_LT(kept, body.size());
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(fs::file_size(part_path(destination_)), kept);
  EXPECT_EQ(file_contents(part_path(destination_)), body.substr(0, kept));

  const auto resumed = attempt(request());
  ASSERT_TRUE(resumed) << resumed.error().message;
  EXPECT_EQ(file_contents(destination_), body);
  EXPECT_EQ(server_.received("/file.bin").back().header("range"), fmt::format("bytes={}-", kept));
}

TEST_F(Attempt, a_sequential_download_switches_to_ranges_when_a_connection_comes_free) {
  // Without a period the free connection is looked for at every chunk, so the switch needs no
  // clock: it happens at the first chunk after the held answer goes on.
  auto options = this->options();
  options.connection_period = 0ms;
  remake(options);
  const std::string body = pattern(512 * kib);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  Gate gate;
  server_.inject("/file.bin", plain_get(), Fault::hold_after(16 * kib, gate));
  server_.inject("/file.bin", plain_get(), Fault::throttle(16 * kib, 2ms));

  // The budget is full when the answer comes, so the download starts on one connection.
  std::vector<Connection> held;
  held.reserve(3);
  for (int i = 0; i < 3; ++i) held.push_back(*engine_->budget.try_acquire());
  const auto req = request();
  auto running = std::async(std::launch::async, [&] { return attempt(req); });
  ASSERT_TRUE(gate.wait_for_waiting(1));
  held.clear();
  gate.open();
  const auto result = running.get();
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(file_contents(destination_), body);
  const auto asked = server_.received("/file.bin");
  ASSERT_GE(asked.size(), 2u);
  EXPECT_TRUE(asked[1].header("range"));

  // Across the switch no byte is counted twice and no connection count of 0 is announced.
  EXPECT_EQ(engine_->budget.received(), body.size());
  std::uint64_t most = 0;
  std::vector<std::uint64_t> counts;
  for (;;) {
    auto item = events_.try_recv();
    if (item.empty() || item.closed()) break;
    ASSERT_TRUE(item.has_value()) << "events were lost";
    if (auto* p = std::get_if<TransferEvent::Progress>(&item->value)) {
      EXPECT_EQ(p->total, body.size());
      most = std::max(most, p->received);
    } else if (auto* c = std::get_if<TransferEvent::Connections>(&item->value)) {
      counts.push_back(c->count);
    }
  }
  EXPECT_EQ(most, body.size());
  ASSERT_FALSE(counts.empty());
  EXPECT_GE(counts.front(), 2u);
  EXPECT_EQ(std::count(counts.begin(), counts.end(), 0u), 0);
}

// A download killed outright (SIGKILL, nothing flushed or settled) resumes from its note. The
// download runs in a fresh process: this test program started again with only the child test
// below selected, which finds what to do in its environment.
TEST_F(Attempt, a_download_killed_midway_resumes_from_its_note) {
  const std::string body = pattern(200 * kib);
  server_.serve("/file.bin", body, {.etag = "\"v1\""});
  Gate gate;
  server_.inject("/file.bin", When::first(1), Fault::hold_after(100 * kib, gate));
  const auto req = request();

  std::vector<std::string> environment = tervane_testkit::child_test_environment(
      {"TERVANE_KILLED_CHILD_URL=" + req.sources.front(), "TERVANE_KILLED_CHILD_DESTINATION=" + destination_.string(),
       "TERVANE_KILLED_CHILD_NOTES=" + partials_.folder.string()});
  std::vector<char*> envp = tervane_testkit::exec_list(environment);
  std::string program = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=KilledDownloadChild.*";
  char* argv[] = {program.data(), filter.data(), nullptr};

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  const bool held = gate.wait_for_waiting(1) && eventually([&] {
                      std::error_code error;
                      return fs::file_size(part_path(destination_), error) == 100 * kib;
                    });
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  gate.open();
  ASSERT_TRUE(held);
  ASSERT_TRUE(WIFSIGNALED(status));

  note_ = partials_.read(destination_);
  ASSERT_TRUE(note_);
  EXPECT_EQ(note_->validator, "\"v1\"");
  const auto result = attempt(req);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(file_contents(destination_), body);
  const auto asked = server_.received("/file.bin");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].header("range"), "bytes=102400-");
  EXPECT_EQ(asked[1].header("if-range"), "\"v1\"");
}

TEST(KilledDownloadChild, downloads_until_killed) {
  const char* url = std::getenv("TERVANE_KILLED_CHILD_URL");
  const char* destination = std::getenv("TERVANE_KILLED_CHILD_DESTINATION");
  const char* notes = std::getenv("TERVANE_KILLED_CHILD_NOTES");
  if (!url || !destination || !notes)
    GTEST_SKIP() << "started by Attempt.a_download_killed_midway_resumes_from_its_note";
  auto engine = *TransferEngine::create(std::make_shared<DefaultTransport>(*DefaultTransport::create()), 4,
                                        EngineOptions{.partials = Partials{notes}});
  EXPECT_TRUE(engine.transfer(*TransferRequest::create("file", {url}, destination), CancellationToken()));
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_transfer
