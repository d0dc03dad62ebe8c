/*
 * Checks which kind of address a host text counts as, then that a redirect cannot carry a request
 * from a public address to one on this machine. The test servers run locally, so an AddressRule
 * whose classify goes by port lets one of them pass for public while the other keeps its real
 * loopback kind. The rule is tried on a bare HttpTransport and again through a TransferEngine, and
 * the inner server's request count shows whether anything reached it.
 */
#include "tervane_transfer/addresses.hpp"

#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/http_transport.hpp"

namespace tervane_transfer {
namespace {

using tervane_testkit::HttpServer;

TEST(AddressKinds, EveryFormOfALocalAddressIsKnownForWhatItIs) {
  struct Case {
    const char* host;
    std::optional<unsigned> kind;
  };
  const Case cases[] = {
      {"127.0.0.1", reach::loopback},
      {"0x7f000001", reach::loopback},
      {"2130706433", reach::loopback},
      {"127.1", reach::loopback},
      {"0177.0.0.1", reach::loopback},
      {"0.0.0.0", reach::loopback},
      {"[::1]", reach::loopback},
      {"[::ffff:127.0.0.1]", reach::loopback},
      {"10.0.0.1", reach::private_network},
      {"172.16.5.4", reach::private_network},
      {"192.168.1.1", reach::private_network},
      {"100.64.0.1", reach::private_network},
      {"[fd00::1]", reach::private_network},
      {"169.254.169.254", reach::link_local},
      {"[fe80::1]", reach::link_local},
      {"8.8.8.8", reach::none},
      {"172.32.0.1", reach::none},
      {"[2001:db8::1]", reach::none},
      {"example.com", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(reach_of_host(c.host), c.kind) << c.host;
}

// The first server stands for a public site: its port is outside, everything else is as it is.
AddressRule outside_port(std::uint16_t public_port) {
  AddressRule rule;
  // reach_of gives nothing for text that is not an address, so the dereference relies on classify
  // being handed numeric addresses.
  rule.classify = [public_port](const std::string& address, std::uint16_t port) {
    return port == public_port ? reach::none : *reach_of({address});
  };
  return rule;
}

TEST(AddressRule, ARedirectFromAPublicSiteNeverReachesThisComputer) {
  HttpServer site;
  HttpServer inside;
  inside.serve("/secret", "inside");
  site.redirect("/plain", 302, inside.url("/secret"));
  site.redirect("/hex", 302, fmt::format("http://0x7f000001:{}/secret", inside.port()));
  site.redirect("/own", 302, "/here");
  site.serve("/here", "public");
  const auto transport = *HttpTransport::create({.addresses = outside_port(site.port())});
  for (const char* path : {"/plain", "/hex"}) {
    auto answer = transport.get(site.url(path)).wait();
    ASSERT_FALSE(answer) << path;
    EXPECT_EQ(
        answer.error().message,
        fmt::format("refused to connect to 127.0.0.1:{}: it is on this computer or its local network", inside.port()));
    EXPECT_FALSE(answer.error().retryable);
  }
  // A count of zero, beyond the failed answers, shows the refusal came before a request was sent.
  EXPECT_EQ(inside.requests("/secret"), 0u);
  // Within the public site, and from a source on this computer (a mirror the player set, a
  // test's peer), redirects are followed as before.
  auto own = transport.get(site.url("/own")).wait();
  ASSERT_TRUE(own) << own.error().message;
  EXPECT_EQ(own->status, 200);
  // This request starts at a loopback address, so under the default Redirects mode its redirect
  // may lead to loopback too.
  inside.redirect("/moved", 302, "/secret");
  auto local = transport.get(inside.url("/moved")).wait();
  ASSERT_TRUE(local) << local.error().message;
  EXPECT_EQ(local->status, 200);
}

TEST(AddressRule, TheEngineDoesNotPublishWhatARedirectIntoThePlayersMachineAnswered) {
  HttpServer site;
  HttpServer inside;
  inside.serve("/secret", "inside");
  site.redirect("/file.jar", 302, inside.url("/secret"));
  tervane_testkit::TempDir dir;
  auto transport =
      std::make_shared<DefaultTransport>(*DefaultTransport::create({.addresses = outside_port(site.port())}));
  auto engine = *TransferEngine::create(transport, 2);
  auto request = *TransferRequest::create("file", {site.url("/file.jar")}, dir.path() / "file.jar");
  auto outcome = engine.transfer(request, {});
  ASSERT_FALSE(outcome);
  ASSERT_EQ(outcome.error().failures().size(), 1u);  // not worth another try
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "file.jar"));
  EXPECT_EQ(inside.requests("/secret"), 0u);
}

}  // namespace
}  // namespace tervane_transfer
