#pragma once
// Addresses, read the one way every part of the launcher reads them: parsing into parts,
// resolving a reference (a redirect's location), the origin and host used by trust checks, and
// the form encoding of query strings and form bodies.
//
//   auto url = parse_url("https://Example.org:8443/a?b=1");   // scheme "https", host "example.org"
//   if (!url) return url.error();                             // the parser's own text
//   url->port_number();                                       // 8443 (443 when none is written)
//   origin_of(text) == origin_of(other);                      // same scheme, host and port
//   "q=" + form_encode("two words");                          // "q=two+words"
//
// Nothing here touches the network.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tervane_transfer {

struct Url {
  std::string scheme;  // lower case
  std::string host;    // lower case; empty when the address has none
  std::optional<std::string> port;  // as written; none when absent
  std::string path;                 // as written, "/" when empty
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  std::optional<std::string> user;
  std::optional<std::string> password;
  // The whole address as the parser writes it.
  std::string text;

  // The written port, else the scheme's default (0 when the scheme has none).
  std::uint16_t port_number() const;
  // The written port unless it is the scheme's default.
  std::optional<std::string> explicit_port() const;
};

struct UrlRules {
  // Schemes curl does not speak (a `file` URL is always allowed) are accepted too.
  bool any_scheme = false;
  // Spaces and other bytes an address cannot hold are percent-encoded rather than refused.
  bool encode = false;
};

// An absolute address; the error is the parser's text.
[[nodiscard]] std::expected<Url, std::string> parse_url(std::string_view text, UrlRules rules = {});

// `reference` (absolute or relative, unsafe bytes encoded) resolved against the absolute `base`.
[[nodiscard]] std::expected<Url, std::string> resolve_url(std::string_view base, std::string_view reference);

// "scheme://host:port" of an absolute http(s) address, the port always written; nothing
// otherwise. Two addresses with equal origins reach the same server the same way.
std::optional<std::string> origin_of(std::string_view url);

// The lower-case host of an absolute address, or nothing.
std::optional<std::string> host_of(std::string_view url);

// An absolute http or https address with a host, parsed and serialised: scheme and host lower
// case, default port dropped, dot segments resolved, unsafe bytes encoded, "/" for an empty
// path; nothing otherwise.
std::optional<std::string> normalize_http_url(std::string_view candidate);

// application/x-www-form-urlencoded: letters, digits and "*-._" as they are, a space as "+",
// every other byte as "%XX" (upper-case hex).
std::string form_encode(std::string_view text);
// "key=value" pairs joined by "&", both sides encoded.
std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs);
// The reverse: "+" is a space, "%XX" a byte; a malformed escape stays as it is.
std::string form_decode(std::string_view text);

}  // namespace tervane_transfer
