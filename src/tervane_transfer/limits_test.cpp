/*
 * Runs transfers over loopback against servers that stall, drip or run too long, and checks which
 * limit ends each one, with what message and whether it may be tried again. The limits arrive by
 * two routes: connection figures go in through the transport, the document deadline and the
 * unchecked ceiling through the engine's options. Tests of a bare connection read the body from
 * the transport, the rest go through an engine and look at its outcome. Where several limits could
 * end a transfer, the others are kept out of reach, so that the one under test must be what acts.
 */
#include "tervane_transfer/limits.hpp"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/batch.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/files.hpp"
#include "tervane_transfer/http_transport.hpp"
#include "tervane_transfer/testing/bytes.hpp"

namespace tervane_transfer {
namespace {

using namespace std::chrono_literals;
using tervane_testkit::Fault;
using tervane_testkit::HttpServer;
using tervane_testkit::When;

// Small figures, so a stall is judged within a fraction of a second.
TransferLimits quick_limits() {
  TransferLimits limits;
  limits.no_progress = 300ms;
  // Zero switches the rate floor off: only a full stretch of silence fails a connection, unless a
  // test sets a floor of its own.
  limits.low_speed = 0;
  return limits;
}

std::shared_ptr<const Transport> quick_transport(TransferLimits limits = quick_limits()) {
  return std::make_shared<DefaultTransport>(*DefaultTransport::create({.limits = limits}));
}

// The whole body, or the first failure of the answer or its body.
std::expected<std::string, TransportError> fetched(const Transport& transport, const std::string& url) {
  auto response = transport.get(url).wait();
  if (!response) return std::unexpected(response.error());
  std::string text;
  // Checked in the body, not the loop's head, where tidy loses the check.
  for (;;) {
    auto item = response->body.next();
    // An empty item is the normal end of the body, while a failure is an item that holds an error,
    // so the two checks can't be merged.
    if (!item) break;
    const auto& piece = *item;
    // A failure part way drops the text gathered so far; callers never see a truncated body as a
    // success.
    if (!piece) return std::unexpected(piece.error());
    text.append(piece->begin(), piece->end());
  }
  return text;
}

TEST(TransferLimits, AServerThatStallsOrDripsBelowTheFloorFailsItsRequestAsWorthAnotherTry) {
  struct Case {
    const char* name;
    Fault fault;
    std::uint64_t low_speed;
    std::string reason;
  };
  const std::vector<Case> cases{
      {"stall before headers", Fault::stall_before_headers(), 0, "no data arrived for 300 ms"},
      {"stall after 10 bytes", Fault::stall_after(10), 0, "no data arrived for 300 ms"},
      // Bytes keep coming, but at 20 a second against a floor of 4000.
      {"drip", Fault::throttle(1, 50ms), 4000, "the server sent less than 4000 bytes a second for 300 ms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpServer server;
    // Long enough not to finish early: at one byte every 50 ms, 4096 bytes would take over 200
    // seconds.
    server.serve("/f", testing::pattern(4096));
    server.inject("/f", When::always(), c.fault);
    auto limits = quick_limits();
    // With a floor of 4000 a 300 ms stretch needs 1200 bytes, and the drip delivers about 6. The
    // stalls keep a floor of 0, so silence alone must fail them.
    limits.low_speed = c.low_speed;
    const auto transport = quick_transport(limits);
    auto got = fetched(*transport, server.url("/f"));
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().message, c.reason);
    EXPECT_TRUE(got.error().retryable);
  }
}

// A loopback listener that never accepts, its queue filled by one waiting connection: a further
// connection's handshake is never answered, as with a host that drops it.
class FullListener {
 public:
  // Any failure here leaves the port at 0, which the test checks before it connects.
  FullListener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address still has port 0 at the bind, so the system picks a free port and getsockname
    // has to read it back.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    (void)::connect(waiting_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  // Both sockets stay open until here, since the waiting connection must go on filling the queue
  // while the test connects.
  ~FullListener() {
    ::close(waiting_);
    ::close(listener_);
  }
  // A copy would close the same two descriptors a second time.
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  // Opened by the initialisers, so both descriptors exist before the constructor's body uses them.
  int listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int waiting_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  std::uint16_t port_ = 0;
};

TEST(TransferLimits, AConnectionThatDoesNotStandInTimeFailsAsWorthAnotherTry) {
  FullListener listener;
  ASSERT_NE(listener.port(), 0);
  auto limits = quick_limits();
  limits.connect = 200ms;
  // Far beyond the 200 ms above, so the stall limit can't be what ends the attempt.
  limits.no_progress = std::chrono::minutes(10);
  const auto transport = quick_transport(limits);
  auto got = transport->get(fmt::format("http://127.0.0.1:{}/f", listener.port())).wait();
  ASSERT_FALSE(got);
  EXPECT_TRUE(got.error().retryable);
  // curl names the milliseconds it waited, which a loaded machine stretches past the deadline.
  EXPECT_NE(got.error().message.find("Failed to connect"), std::string::npos) << got.error().message;
}

TEST(TransferLimits, ADripThatKeepsDeliveringWithinTheStretchIsProgress) {
  HttpServer server;
  // A byte every 10 ms over three stretches: slow, but never a stretch without bytes, and no
  // floor to fall under.
  const std::string body = testing::pattern(90);
  server.serve("/f", body);
  server.inject("/f", When::always(), Fault::throttle(1, 10ms));
  const auto transport = quick_transport();
  auto got = fetched(*transport, server.url("/f"));
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(*got, body);
}

TEST(TransferLimits, AStalledMirrorGivesWayToTheNextSource) {
  for (const auto& fault : {Fault::stall_before_headers(), Fault::stall_after(10)}) {
    HttpServer server;
    const std::string body = testing::pattern(1000);
    server.serve("/mirror/f", body);
    // The fault is tied to the mirror's path, so the same server answers the second source
    // normally.
    server.inject("/mirror/f", When::always(), fault);
    server.serve("/f", body);
    tervane_testkit::TempDir dir;
    auto engine = *TransferEngine::create(quick_transport(), 2);
    auto request = *TransferRequest::create("file", {server.url("/mirror/f"), server.url("/f")}, dir.path() / "f");
    request.retry = *RetryPolicy::fixed(2, 1ms, 1ms);
    auto outcome = engine.transfer(request, {});
    ASSERT_TRUE(outcome) << outcome.error().message();
    const auto* downloaded = std::get_if<TransferOutcome::Downloaded>(&outcome->value);
    ASSERT_NE(downloaded, nullptr);
    EXPECT_EQ(downloaded->source, server.url("/f"));
    // Attempts are counted across sources: the policy's two on the mirror, then one that succeeds
    // on the second source.
    EXPECT_EQ(downloaded->attempts, 3u);
    EXPECT_EQ(server.requests("/mirror/f"), 2u);
  }
}

TEST(TransferLimits, ADocumentThatKeepsDrippingPastItsDeadlineFails) {
  HttpServer server;
  // At that pace the whole document would need about 20 seconds, far past the 300 ms deadline.
  server.serve("/doc.json", testing::pattern(2000));
  // Progress every 10 ms, so only the document's own deadline ends it.
  server.inject("/doc.json", When::always(), Fault::throttle(1, 10ms));
  EngineOptions options;
  options.limits.document = 300ms;
  auto engine = *TransferEngine::create(quick_transport(), 2, std::move(options));
  // One attempt only, so the error returned is that of the first deadline, still marked as worth
  // another try.
  auto got = fetch(engine, server.url("/doc.json"), 1 << 20, *RetryPolicy::fixed(1, 1ms, 1ms));
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "the document did not arrive within 300 ms");
  EXPECT_TRUE(got.error().retryable);
}

TEST(TransferLimits, ADownloadWithNeitherSizeNorDigestStopsAtTheCeiling) {
  constexpr std::uint64_t ceiling = 64 * 1024;
  // 204800 bytes, over three times the ceiling of 65536.
  const std::string body = testing::pattern(200 * 1024);
  struct Case {
    const char* name;
    bool announced;  // the server sends its length (else chunked, with no end in sight)
    bool checked;    // the request expects a digest
  };
  for (const Case c : {Case{"chunked", false, false}, Case{"announced", true, false}, Case{"checked", false, true}}) {
    SCOPED_TRACE(c.name);
    HttpServer server;
    server.serve("/f", body, {.ranges = false});
    if (!c.announced) server.inject("/f", When::always(), Fault::chunked(4096));
    tervane_testkit::TempDir dir;
    EngineOptions options;
    options.limits.unchecked_ceiling = ceiling;
    auto engine = *TransferEngine::create(quick_transport(), 2, std::move(options));
    auto request = *TransferRequest::create("file", {server.url("/f")}, dir.path() / "f");
    // The digest lifts the ceiling: the same body that fails the other two cases must arrive whole
    // here.
    if (c.checked) request = *std::move(request).expect_sha1(testing::sha1(body));
    auto outcome = engine.transfer(request, {});
    if (c.checked) {
      EXPECT_TRUE(outcome);
      EXPECT_EQ(std::filesystem::file_size(dir.path() / "f"), body.size());
      continue;
    }
    ASSERT_FALSE(outcome);
    ASSERT_EQ(outcome.error().failures().size(), 1u);
    EXPECT_EQ(outcome.error().failures()[0].reason,
              "the file is larger than 65536 bytes, the most a download without a size or a digest may have");
    // A download that is given up leaves nothing under its final name.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "f"));
    // Going over the ceiling isn't met with another request to the same source.
    EXPECT_EQ(server.requests("/f"), 1u);
  }
}

}  // namespace
}  // namespace tervane_transfer
