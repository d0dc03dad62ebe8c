#pragma once
// Where an address leads as far as the player's own machine and network are concerned, and the
// rule that keeps addresses outside parties chose away from them. An address a catalogue, a
// page or a redirect names is not to make the launcher send requests to this machine or into
// the player's network; one the player configured (a mirror on the local network) or a test's
// loopback peer stays reachable.
//
//   if (reach_of_host("192.168.1.1") != reach::none) refuse();
//   auto transport = HttpTransport::create({.addresses = {.mode = AddressRule::Mode::Everything}});

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tervane_transfer {

// A mask of the kinds an address or a set of addresses is of; none: a public address.
namespace reach {
inline constexpr unsigned none = 0;
inline constexpr unsigned loopback = 1;  // this machine (0.0.0.0 included)
inline constexpr unsigned private_network = 2;
inline constexpr unsigned link_local = 4;
}  // namespace reach

// Every kind of address in `addresses` (numeric IPv4 or IPv6 texts); none when one is not an
// address.
[[nodiscard]] std::optional<unsigned> reach_of(const std::vector<std::string>& addresses);

// The numeric address a host is written as: dotted IPv4 in any of the forms resolvers accept
// ("127.1", "0x7f000001", "2130706433"), or IPv6 with or without brackets, given in its usual
// text; nothing for a name.
[[nodiscard]] std::optional<std::string> literal_address(std::string_view host);

// The kinds of a host written as an address; nothing for a name, which only resolving tells.
[[nodiscard]] std::optional<unsigned> reach_of_host(std::string_view host);

// The numeric addresses a host name resolves to; nothing when it does not resolve.
using Resolver = std::function<std::optional<std::vector<std::string>>(const std::string& host)>;
// The system's resolver.
[[nodiscard]] std::optional<std::vector<std::string>> resolve_host(const std::string& host);

// A host written as an address stands for itself; a name is resolved. Nothing when it does not
// resolve.
[[nodiscard]] std::optional<std::vector<std::string>> addresses_of(std::string_view host, const Resolver& resolve);

// Which addresses a transport's requests may connect to, checked on the address each connection
// is about to be opened to (after resolving, before anything is sent) and on the address of a
// connection used again.
struct AddressRule {
  enum class Mode : std::uint8_t {
    // Anywhere.
    Open,
    // A redirect may lead to a loopback, private or link-local address only when the request's
    // own address was of that kind: the request's own address is the caller's choice (a mirror
    // the player set, a test's peer), the redirect the server's.
    Redirects,
    // The request's own address too: addresses that pages and catalogues name (pictures).
    Everything,
  };
  Mode mode = Mode::Redirects;
  // Kinds always allowed (tests let their loopback peers through).
  unsigned allowed = reach::none;
  // The kind of a numeric address and port; empty: `reach_of` the address. Tests mark a
  // loopback peer as outside (or as public) by its port.
  std::function<unsigned(const std::string& address, std::uint16_t port)> classify{};

  unsigned kind_of(const std::string& address, std::uint16_t port) const;
};

// "refused to connect to {address}: it is on this computer or its local network"
[[nodiscard]] std::string refused_address_text(std::string_view address);

}  // namespace tervane_transfer
