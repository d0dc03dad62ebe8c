/*
 * Runs the update client against a loopback HTTP server that plays both release sources, and
 * checks what it accepts, retries and reports. A network test fills a Sites with lists and faults,
 * takes a client from it, then compares the result with the server's request counts and the
 * recorded pauses. Failures are checked by their message text, so the wording of UpdateError is
 * pinned here too. The restriction tests use no server.
 */
#include "tervane_updater/client.hpp"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/release_signer.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/http_transport.hpp"

namespace client_test {
namespace {

using tervane_testkit::Fault;
using tervane_testkit::When;
using tervane_updater::UpdateError;
using namespace std::chrono_literals;

// The client appends this path to a base address and finds the signature at the same path plus
// ".sig".
const std::string list_path = "/releases/latest/download/SHA256SUMS.txt";
// One checksum line: 64 hexadecimal digits, two spaces, the file name. The 0.3.0 in that name is
// also the source of v0.3.0 in the expected download addresses.
const std::string list = std::string(64, 'c') + "  Tervanex-0.3.0-macos-arm64.dmg\n";

// A release site on loopback with two base addresses, primary and mirror, and the client.
struct Sites {
  // The authority stands before the server because the server is built from it and must be
  // destroyed first.
  tervane_testkit::TestAuthority authority;
  tervane_testkit::HttpServer server{authority};
  tervane_testkit::ReleaseSigner signer;
  std::mutex mutex;
  std::vector<std::chrono::nanoseconds> pauses;

  void publish(const std::string& base, const std::string& text, const std::string& signature) {
    server.serve(base + list_path, text);
    server.serve(base + list_path + ".sig", signature);
  }
  void publish(const std::string& base, const std::string& text) { publish(base, text, signer.sign(text)); }

  // Each call builds a new transport and engine that use the test authority's certificate file.
  // The client's sleep callback points back to this Sites, so the client must not outlive it.
  tervane_updater::UpdateClient client() {
    auto transport = tervane_transfer::HttpTransport::create({.ca_file = authority.ca_file()});
    auto engine = tervane_transfer::TransferEngine::create(
        std::make_shared<tervane_transfer::HttpTransport>(std::move(*transport)), 4);
    return tervane_updater::UpdateClient({.engine = std::move(*engine),
                                          .primary = server.url("/primary"),
                                          .fallback = server.url("/mirror"),
                                          .key = signer.public_key(),
                                          .sleep = [this](std::chrono::nanoseconds pause) {
                                            // Recording the pause instead of sleeping keeps the
                                            // retry tests fast and their durations exact.
                                            std::lock_guard lock(mutex);
                                            pauses.push_back(pause);
                                          }});
  }
};

TEST(UpdateClient, FallsBackWhenThePrimaryAnswers404) {
  Sites sites;
  // Only the mirror is published, so the primary has nothing at its list path and answers 404.
  sites.publish("/mirror", list);
  auto text = sites.client().with_fallback();
  ASSERT_TRUE(text) << text.error().message();
  EXPECT_EQ(*text, list);
  EXPECT_EQ(sites.server.requests("/primary" + list_path), 1u);  // 404 is not retried
  EXPECT_TRUE(sites.pauses.empty());
}

TEST(UpdateClient, ReportsBothFailuresAfterRetriesHalfASecondApart) {
  Sites sites;
  for (const char* base : {"/primary", "/mirror"}) {
    sites.publish(base, list);
    sites.server.inject(std::string(base) + list_path, When::always(), Fault::status(503));
  }
  auto text = sites.client().with_fallback();
  ASSERT_FALSE(text);
  const std::string message = text.error().message();
  const auto primary = message.find(sites.server.url("/primary" + list_path) + ": HTTP 503");
  const auto fallback = message.find("; fallback failed: update request: " + sites.server.url("/mirror" + list_path));
  // The combined error wraps the primary's finished message in another request error, so the
  // prefix stands twice. "update request: " has 16 characters, which puts the primary's address at
  // offset 32.
  EXPECT_EQ(primary, std::string("update request: update request: ").size()) << message;
  EXPECT_NE(fallback, std::string::npos) << message;
  EXPECT_EQ(sites.server.requests("/primary" + list_path), 2u);
  EXPECT_EQ(sites.server.requests("/mirror" + list_path), 2u);
  // Two attempts have one pause between them, so two sources give two pauses; none falls between
  // the primary's last attempt and the mirror's first.
  EXPECT_EQ(sites.pauses, (std::vector<std::chrono::nanoseconds>{500ms, 500ms}));
}

// A quit cancels a check that waits on a silent server: it ends at once, and the mirror is not asked.
TEST(UpdateClient, ACancelledCheckEndsAtOnceWithoutTheFallback) {
  Sites sites;
  // The mirror has a good list to offer, so the zero requests expected of it below show that
  // cancelling stops the fallback.
  for (const char* base : {"/primary", "/mirror"}) sites.publish(base, list);
  sites.server.inject("/primary" + list_path, When::always(), Fault::stall_before_headers());
  tervane_transfer::CancellationToken token;
  std::optional<std::expected<std::string, UpdateError>> text;
  auto client = sites.client();
  std::thread checking([&] { text = client.with_fallback(token); });
  // Waits until the request has reached the server, so the token ends a transfer under way and not
  // one that has yet to start.
  ASSERT_TRUE(sites.server.wait_for_requests("/primary" + list_path, 1));
  token.cancel();
  checking.join();
  ASSERT_TRUE(text.has_value());
  ASSERT_FALSE(*text);
  EXPECT_NE(text->error().message().find("transfer was cancelled"), std::string::npos) << text->error().message();
  EXPECT_EQ(sites.server.requests("/mirror" + list_path), 0u);
}

TEST(UpdateClient, RefusesListsThatCannotBeTrusted) {
  Sites sites;
  // 1,048,577 bytes, one more than the limit.
  const std::string too_large(tervane_updater::checksum_list_limit + 1, 'x');
  const std::string not_utf8 = list + "\xff\xfe\n";
  tervane_testkit::ReleaseSigner stranger;
  struct Case {
    const char* name;
    std::string base;
    std::string text;
    std::string signature;
    std::string error;
  };
  // Each row breaks one rule and keeps the others: the oversized list and the one that is not
  // UTF-8 carry matching signatures, so the signature cannot be what refuses them. In the changed
  // row a single added newline is enough to make the signature of the original list fail.
  const Case cases[] = {
      {"over 1 MiB", "/large", too_large, sites.signer.sign(too_large), "document is larger than the limit"},
      {"not UTF-8", "/bytes", not_utf8, sites.signer.sign(not_utf8),
       "release manifest: SHA256SUMS.txt is not valid UTF-8"},
      {"signed by another key", "/stranger", list, stranger.sign(list),
       "release manifest: the checksum list's signature does not match"},
      {"changed after signing", "/changed", list + "\n", sites.signer.sign(list),
       "release manifest: the checksum list's signature does not match"},
      {"unsigned", "/unsigned", list, "", "HTTP 404"},
  };
  auto client = sites.client();
  for (const Case& c : cases) {
    sites.server.serve(c.base + list_path, c.text);
    // A row without a signature leaves its ".sig" path unserved, which is where the expected 404
    // comes from.
    if (!c.signature.empty()) sites.server.serve(c.base + list_path + ".sig", c.signature);
    auto text = client.fetch_manifest(sites.server.url(c.base));
    ASSERT_FALSE(text) << c.name;
    EXPECT_NE(text.error().message().find(c.error), std::string::npos) << c.name << ": " << text.error().message();
  }
}

TEST(UpdateClient, AddressesThePackageOnBothSourcesInOrder) {
  Sites sites;
  auto release = tervane_updater::find_asset(list, tervane_updater::AssetTarget::macos_arm64());
  ASSERT_TRUE(release);
  EXPECT_EQ(sites.client().download(*release),
            (std::vector<std::string>{
                sites.server.url("/primary/releases/download/v0.3.0/Tervanex-0.3.0-macos-arm64.dmg"),
                sites.server.url("/mirror/releases/download/v0.3.0/Tervanex-0.3.0-macos-arm64.dmg")}));
}

TEST(RuntimeRestriction, FollowsThePlatformAndTheInstallation) {
  using tervane_updater::Platform;
  using tervane_updater::UpdateRestriction;
  struct Case {
    std::optional<std::filesystem::path> executable;
    Platform platform;
    bool development;
    std::optional<UpdateRestriction> expected;
  };
  // The near misses matter most: ".APP" in capitals is no bundle, "/usrlocal" shares letters with
  // "/usr" but is not package managed, and an ".app" folder does not help on Linux. The "/opt" row
  // shows a development build reported as DebugBuild where its path alone would not allow updates
  // either.
  const Case cases[] = {
      {"/Applications/Tervanex.app/Contents/MacOS/tervanex", Platform::MacOS, false, std::nullopt},
      {"/usr/local/bin/tervanex", Platform::MacOS, false, UpdateRestriction::UnsupportedInstall},
      {"/Applications/Tervanex.APP/Contents/MacOS/tervanex", Platform::MacOS, false,
       UpdateRestriction::UnsupportedInstall},
      {std::nullopt, Platform::MacOS, false, UpdateRestriction::UnsupportedInstall},
      {"/opt/tervanex/tervanex", Platform::Linux, true, UpdateRestriction::DebugBuild},
      {"/usr/bin/tervanex", Platform::Linux, false, UpdateRestriction::PackageManagedLinux},
      {"/usrlocal/tervanex", Platform::Linux, false, UpdateRestriction::UnsupportedInstall},
      {"/home/player/Tervanex.app/tervanex", Platform::Linux, false, UpdateRestriction::UnsupportedInstall},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tervane_updater::runtime_restriction(c.executable, c.platform, c.development), c.expected)
        << (c.executable ? c.executable->string() : "none");
  }
}

TEST(UpdateClient, RestrictedInstallationTouchesNothing) {
  auto transport = tervane_transfer::HttpTransport::create({});
  auto engine = tervane_transfer::TransferEngine::create(
      std::make_shared<tervane_transfer::HttpTransport>(std::move(*transport)), 1);
  tervane_updater::UpdateClient client({.engine = std::move(*engine),
                                        .executable = "/usr/local/bin/tervanex",
                                        .restriction = tervane_updater::UpdateRestriction::UnsupportedInstall});
  // The image does not exist, yet the error names the restriction, so install has to refuse before
  // it looks at the image.
  auto installed = client.install("/nonexistent/Tervanex-0.3.0-macos-arm64.dmg");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().message(), "updates are unavailable: UnsupportedInstall");
}

}  // namespace
}  // namespace client_test
