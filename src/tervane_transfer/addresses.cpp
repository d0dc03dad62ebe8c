/*
 * Sorts network addresses by whether they lead to this computer or its local network, and turns
 * hosts into address texts. literal_address brings the many spellings of an address to one form,
 * which reach_of can then read and classify as flags. addresses_of tries that first and asks the
 * resolver only for real names. AddressRule::kind_of applies the same classification unless it has
 * been given its own.
 */
#include "tervane_transfer/addresses.hpp"

#include <netdb.h>

#include <algorithm>

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "tervane_text/utf8.hpp"

namespace tervane_transfer {

namespace {

unsigned reach_v4(std::uint32_t address) {
  // Compares the leading `bits` bits: for 0xac140101 and 12 bits both sides are 0xac1, so it is
  // private. `bits` must be 1 to 32, as a shift by 32 is undefined.
  const auto in = [address](std::uint32_t net, int bits) { return (address >> (32 - bits)) == (net >> (32 - bits)); };
  // 0.0.0.0 connects to this machine.
  if (in(0x7f000000, 8) || in(0x00000000, 8)) return reach::loopback;
  if (in(0x0a000000, 8) || in(0xac100000, 12) || in(0xc0a80000, 16) || in(0x64400000, 10))
    return reach::private_network;
  if (in(0xa9fe0000, 16)) return reach::link_local;
  return reach::none;
}

unsigned reach_v6(const std::uint8_t (&b)[16]) {
  const bool zero_head = std::all_of(b, b + 10, [](std::uint8_t x) { return x == 0; });
  // An IPv4 address written inside IPv6 is judged by the IPv4 rules; otherwise a mapped loopback
  // address would pass as reach::none.
  if (zero_head && b[10] == 0xff && b[11] == 0xff) {
    return reach_v4(std::uint32_t(b[12]) << 24 | std::uint32_t(b[13]) << 16 | std::uint32_t(b[14]) << 8 | b[15]);
  }
  // Covers both the unspecified address (last byte 0) and loopback (last byte 1).
  if (zero_head && b[10] == 0 && b[11] == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0 && b[15] <= 1)
    return reach::loopback;
  if ((b[0] & 0xfe) == 0xfc) return reach::private_network;
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return reach::private_network;  // the old site-local range
  // Only the top two bits of the second byte count, so this range runs from fe80 to febf and the
  // one above from fec0 to feff.
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return reach::link_local;
  return reach::none;
}

}  // namespace

std::optional<unsigned> reach_of(const std::vector<std::string>& addresses) {
  unsigned found = reach::none;
  for (const auto& address : addresses) {
    std::uint8_t bytes[16];
    if (::inet_pton(AF_INET, address.c_str(), bytes) == 1) {
      // The flags add up, so one local address among public ones is enough to show in the result.
      found |= reach_v4(std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
                        bytes[3]);
    } else if (::inet_pton(AF_INET6, address.c_str(), bytes) == 1) {
      found |= reach_v6(bytes);
    } else {
      // One unreadable entry voids the whole answer, whatever the others gave.
      return std::nullopt;
    }
  }
  return found;
}

std::optional<std::string> literal_address(std::string_view host) {
  if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
  // c_str() would end at an embedded NUL, and only the part before it would be judged.
  if (host.empty() || host.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string text(host);
  char out[INET6_ADDRSTRLEN];
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1 && ::inet_ntop(AF_INET6, &v6, out, sizeof out)) return out;
  // The older forms too (a number, hex, octal, fewer parts): resolvers and URL parsers take them
  // as addresses, so "0x7f000001" is this machine.
  in_addr v4{};
  // Written back as four decimal parts, because the inet_pton in reach_of refuses the older forms.
  if (::inet_aton(text.c_str(), &v4) != 0 && ::inet_ntop(AF_INET, &v4, out, sizeof out)) return out;
  return std::nullopt;
}

std::optional<unsigned> reach_of_host(std::string_view host) {
  const auto literal = literal_address(host);
  if (!literal) return std::nullopt;
  return reach_of({*literal});
}

std::optional<std::vector<std::string>> resolve_host(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return std::nullopt;
  std::vector<std::string> addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    char text[INET6_ADDRSTRLEN];
    const void* bytes = nullptr;
    if (entry->ai_family == AF_INET) {
      bytes = &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
    } else if (entry->ai_family == AF_INET6) {
      bytes = &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr;
    }
    // Entries of other families leave `bytes` null and are skipped, so the list can come back
    // empty; addresses_of treats that as a failure.
    if (bytes && ::inet_ntop(entry->ai_family, bytes, text, sizeof text)) addresses.emplace_back(text);
  }
  ::freeaddrinfo(found);
  return addresses;
}

std::optional<std::vector<std::string>> addresses_of(std::string_view host, const Resolver& resolve) {
  if (auto literal = literal_address(host)) return std::vector<std::string>{std::move(*literal)};
  auto found = resolve(std::string(host));
  if (!found || found->empty()) return std::nullopt;
  return found;
}

unsigned AddressRule::kind_of(const std::string& address, std::uint16_t port) const {
  // A set `classify` decides alone, and only it looks at the port.
  if (classify) return classify(address, port);
  // Not an address at all: nothing to connect to that could be let through.
  return reach_of({address}).value_or(reach::loopback | reach::private_network | reach::link_local);
}

std::string refused_address_text(std::string_view address) {
  // The address may hold bytes that are not UTF-8, which would otherwise end up in the message.
  return fmt::format("refused to connect to {}: it is on this computer or its local network",
                     tervane_text::lossy_utf8(address));
}

}  // namespace tervane_transfer
