#include "tervane_core/appearance/skin/session.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/http_server.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::appearance::skin::session {
namespace {

using tervane_testkit::HttpResponse;

// Hosts are written as addresses (or "localhost", from the hosts file): nothing here asks DNS.
TEST(NamedAddresses, stay_off_networks_the_server_is_not_on) {
  const struct {
    std::string_view server;
    std::string_view address;
    bool allowed;
  } cases[] = {
      // A server on this machine, as a test peer or a local server is.
      {"http://127.0.0.1:8080/api", "http://127.0.0.1:9000/textures/a", true},
      {"http://127.0.0.1:8080/api", "https://localhost/textures/a", true},
      {"http://127.0.0.1:8080/api", "http://localhost:8080/textures/a", true},
      {"http://127.0.0.1:8080/api", "https://10.0.0.5/textures/a", false},
      {"http://127.0.0.1:8080/api", "https://169.254.169.254/latest/meta-data", false},
      {"http://127.0.0.1:8080/api", "ftp://127.0.0.1/textures/a", false},
      {"http://127.0.0.1:8080/api", "http://me@127.0.0.1:8080/textures/a", false},
      // A public server.
      {"https://203.0.113.7/api", "https://198.51.100.1/textures/a", true},
      {"https://203.0.113.7/api", "https://172.32.0.1/textures/a", true},
      {"https://203.0.113.7/api", "http://203.0.113.7/textures/a", true},
      {"https://203.0.113.7/api", "http://198.51.100.1/textures/a", true},
      {"https://203.0.113.7/api", "http://10.0.0.5/textures/a", false},
      {"https://203.0.113.7/api", "https://127.0.0.1/textures/a", false},
      {"https://203.0.113.7/api", "https://127.8.9.10/textures/a", false},
      {"https://203.0.113.7/api", "https://localhost/textures/a", false},
      {"https://203.0.113.7/api", "https://0.0.0.0/textures/a", false},
      {"https://203.0.113.7/api", "https://2130706433/textures/a", false},
      {"https://203.0.113.7/api", "https://10.1.2.3/textures/a", false},
      {"https://203.0.113.7/api", "https://172.16.0.1/textures/a", false},
      {"https://203.0.113.7/api", "https://192.168.1.1/textures/a", false},
      {"https://203.0.113.7/api", "https://100.64.0.1/textures/a", false},
      {"https://203.0.113.7/api", "https://169.254.1.1/textures/a", false},
      {"https://203.0.113.7/api", "https://[::1]/textures/a", false},
      {"https://203.0.113.7/api", "https://[::]/textures/a", false},
      {"https://203.0.113.7/api", "https://[fd00::1]/textures/a", false},
      {"https://203.0.113.7/api", "https://[fe80::1]/textures/a", false},
      {"https://203.0.113.7/api", "https://[::ffff:192.168.0.1]/textures/a", false},
      {"https://203.0.113.7/api", "https://[2001:db8::1]/textures/a", true},
      // A server on the home network may name its neighbours, not the player's machine.
      {"http://192.168.1.5:25585", "http://192.168.1.5:25585/textures/a", true},
      {"http://192.168.1.5:25585", "https://192.168.1.9/textures/a", true},
      {"http://192.168.1.5:25585", "https://127.0.0.1/textures/a", false},
      {"http://192.168.1.5:25585", "https://169.254.169.254/textures/a", false},
  };
  for (const auto& c : cases) {
    const auto checked = check_named(c.server, c.address);
    EXPECT_EQ(checked.has_value(), c.allowed) << c.server << " naming " << c.address;
    if (!checked) {
      EXPECT_EQ(checked.error(), SkinError::address(std::string(c.address)));
    }
  }
}

class NamedReads : public ::testing::Test {
 protected:
  std::string server_root() const { return server.url("/api"); }
  // Link-local, where a loopback server may not send the launcher: refused before any request.
  static std::string elsewhere(std::string_view path) { return "http://169.254.169.254" + std::string(path); }

  tervane_testkit::HttpServer server;
  std::shared_ptr<tervane_transfer::DefaultTransport> transport =
      std::make_shared<tervane_transfer::DefaultTransport>(*tervane_transfer::DefaultTransport::create());
};

TEST_F(NamedReads, follow_redirects_only_where_the_server_may_send_them) {
  server.route("GET", "/texture", HttpResponse::ok("picture"));
  server.route("GET", "/moved", HttpResponse::redirect(301, "/texture"));
  server.route("GET", "/away", HttpResponse::redirect(302, elsewhere("/secret")));
  server.route("GET", "/loop", HttpResponse::redirect(307, "/loop"));

  const auto moved = read_named(*transport, server_root(), server.url("/moved"), 100);
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_EQ(std::string(moved->begin(), moved->end()), "picture");
  EXPECT_EQ(read_named(*transport, server_root(), server.url("/away"), 100).error(),
            SkinError::address(elsewhere("/secret")));
  EXPECT_EQ(read_named(*transport, server_root(), elsewhere("/secret"), 100).error(),
            SkinError::address(elsewhere("/secret")));
  EXPECT_EQ(read_named(*transport, server_root(), server.url("/loop"), 100).error(),
            SkinError::unreachable("too many redirects"));
  // The answer's own rules still hold at the end of the way.
  EXPECT_EQ(read_named(*transport, server_root(), server.url("/texture"), 3).error(),
            SkinError::answer("answer exceeds size limit"));
  EXPECT_TRUE(read_named(*transport, server_root(), server.url("/missing"), 3)->empty());
}

// A host whose DNS answers the check with a public address and anyone who asks again with the
// player's own machine. Below the named transport, a request pinned at the public address reaches
// the site (at 127.0.0.1: nothing is sent to the public address); any other request to the host
// reaches `machine`, as a connection that resolves the host itself would.
class RebindingNetwork final : public tervane_transfer::Transport {
 public:
  RebindingNetwork(std::shared_ptr<const tervane_transfer::Transport> inner, std::string host, std::string machine)
      : inner_(std::move(inner)), host_(std::move(host)), machine_(std::move(machine)) {}

  tervane_transfer::PendingResponse start(tervane_transfer::HttpRequest request) const override {
    pins.push_back(request.pinned_addresses);
    if (request.pinned_addresses == std::vector<std::string>{std::string(public_address)}) {
      request.pinned_addresses = {"127.0.0.1"};
    } else if (!request.pinned_addresses.empty()) {
      return tervane_transfer::PendingResponse::ready(
          std::unexpected(tervane_transfer::TransportError{"pinned elsewhere"}));
    } else if (request.url.starts_with(host_)) {
      request.url = machine_ + request.url.substr(host_.size());
    } else {
      return tervane_transfer::PendingResponse::ready(
          std::unexpected(tervane_transfer::TransportError{"sent elsewhere"}));
    }
    return inner_->start(std::move(request));
  }

  static constexpr std::string_view public_address = "203.0.113.8";
  mutable std::vector<std::vector<std::string>> pins;

 private:
  std::shared_ptr<const tervane_transfer::Transport> inner_;
  std::string host_;
  std::string machine_;
};

TEST_F(NamedReads, reach_the_addresses_the_check_saw_when_the_host_answers_otherwise_later) {
  // `server` plays the player's machine; `site` the public site, on 127.0.0.1 for the test.
  server.route("GET", "/moved", HttpResponse::ok("from the player's machine"));
  server.route("GET", "/texture", HttpResponse::ok("from the player's machine"));
  tervane_testkit::HttpServer site;
  site.route("GET", "/texture", HttpResponse::ok("picture"));
  site.route("GET", "/moved", HttpResponse::redirect(302, "/texture"));
  const std::string host = "http://rebind.invalid:" + std::to_string(site.port());
  const auto network = std::make_shared<RebindingNetwork>(transport, host, server.base_url());
  const Resolver resolve = [](const std::string& name) -> std::optional<std::vector<std::string>> {
    if (name == "rebind.invalid") return std::vector<std::string>{std::string(RebindingNetwork::public_address)};
    if (name == "sessions.invalid") return std::vector<std::string>{"203.0.113.7"};
    return std::nullopt;
  };
  const NamedTransport named(network, "https://sessions.invalid/session", resolve);
  const std::vector<std::string> pin{std::string(RebindingNetwork::public_address)};

  const auto body = [](tervane_transfer::TransportResult answer) -> std::string {
    if (!answer) return answer.error().message;
    std::string text;
    auto bytes = std::move(*answer).into_body();
    while (auto chunk = bytes.next()) {
      if (!*chunk) return (*chunk).error().message;
      text.append((*chunk)->begin(), (*chunk)->end());
    }
    return text;
  };
  // Followed here, each hop pinned.
  EXPECT_EQ(body(named.get(host + "/moved").wait()), "picture");
  EXPECT_EQ(network->pins, (std::vector{pin, pin}));
  // Sent as it stands, the redirect not followed.
  tervane_transfer::HttpRequest request;
  request.url = host + "/texture";
  EXPECT_EQ(body(named.send_no_redirect(std::move(request)).wait()), "picture");
  EXPECT_EQ(network->pins.back(), pin);
  EXPECT_TRUE(server.received().empty());
  // A host written as an address needs no pin.
  const std::string written = "http://" + std::string(RebindingNetwork::public_address) + ":1/texture";
  EXPECT_EQ(body(named.get(written).wait()), "sent elsewhere");
  EXPECT_TRUE(network->pins.back().empty());
}

}  // namespace
}  // namespace tervane_core::appearance::skin::session
