// Fuzz target of the address readers: addresses come from servers (a redirect's location, the
// files a content site lists) and the trust checks decide on their origin and host. The first
// byte chooses the reader, the rest is the text (for `resolve_url`, base and reference split at
// the first LF). Parsing what the parser wrote gives the same parts back; origin and host agree
// with the parsed parts and survive serialisation; a host holds nothing that could end it early;
// a resolved reference is an absolute address, and a relative one stays on its base's origin;
// normalising is idempotent; form decoding undoes form encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_text/characters.hpp"
#include "tervane_transfer/url.hpp"

namespace fuzz_targets {
namespace url_fuzz_parts {

using tervane_transfer::Url;
using tervane_transfer::UrlRules;

void require(bool holds) {
  if (!holds) std::abort();
}

// curl gives an empty query for a bare "?" but writes the address without it.
std::string_view query_of(const Url& url) { return url.query ? std::string_view(*url.query) : std::string_view(); }

bool same_parts(const Url& a, const Url& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port && a.path == b.path &&
         query_of(a) == query_of(b) && a.fragment == b.fragment && a.user == b.user && a.password == b.password &&
         a.text == b.text;
}

// Bytes that would end a host or hide another one behind it.
bool clean_host(std::string_view host) {
  for (const unsigned char c : host) {
    if (c <= 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '?' || c == '#' || c == '@') return false;
  }
  return true;
}

// What any successful parse promises.
void check_parsed(const Url& url, UrlRules rules) {
  require(!url.scheme.empty() && url.scheme == tervane_text::ascii_lower(url.scheme));
  require(url.host == tervane_text::ascii_lower(url.host) && clean_host(url.host));
  require(!url.path.empty());
  require(!url.text.empty());
  if (url.port) require(url.port_number() != 0 || *url.port == "0");

  // The written form reads back as the same address.
  const auto again = tervane_transfer::parse_url(url.text, rules);
  if (!again) std::abort();
  const Url& reread = *again;
  require(same_parts(url, reread));

  // Trust checks on the written form decide as they would on the parts.
  const auto origin = tervane_transfer::origin_of(url.text);
  const bool web = (url.scheme == "http" || url.scheme == "https") && !url.host.empty();
  if (origin) {
    require(web);
    require(*origin == url.scheme + "://" + url.host + ":" + std::to_string(url.port_number()));
  }
  const auto host = tervane_transfer::host_of(url.text);
  if (url.host.empty()) {
    require(!host);
  } else if (host) {
    require(*host == url.host);
  } else {
    // Only a scheme the plain parser refuses hides the host.
    require(rules.any_scheme);
  }
}

void parse(std::string_view text, UrlRules rules) {
  const auto parsed = tervane_transfer::parse_url(text, rules);
  if (!parsed) {
    require(!parsed.error().empty());
    return;
  }
  const Url& url = *parsed;
  check_parsed(url, rules);
  // The origin and host of the text as given are those of its serialisation.
  if (!rules.any_scheme && !rules.encode) {
    require(tervane_transfer::origin_of(text) == tervane_transfer::origin_of(url.text));
    require(tervane_transfer::host_of(text) == tervane_transfer::host_of(url.text));
  }
}

// A reference without a scheme or authority of its own: a path, a query or a fragment.
bool relative_reference(std::string_view reference) {
  if (reference.empty()) return false;
  const char first = reference.front();
  if (first == '?' || first == '#') return true;
  if (first == '/' || first == '\\') {
    return reference.size() > 1 && reference[1] != '/' && reference[1] != '\\';
  }
  // A scheme ends at a ':' before any '/', '?' or '#'; leave such references alone.
  const auto end = reference.find_first_of("/?#");
  return reference.substr(0, end).find(':') == std::string_view::npos &&
         reference.find_first_of(" \t\r\n") == std::string_view::npos;
}

void resolve(std::string_view text) {
  const auto lf = text.find('\n');
  const std::string_view base = text.substr(0, lf);
  const std::string_view reference = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
  const auto resolved = tervane_transfer::resolve_url(base, reference);
  if (!resolved) {
    require(!resolved.error().empty());
    return;
  }
  const Url& url = *resolved;
  // Always absolute, in a scheme the parser accepts without being asked.
  check_parsed(url, {});
  if (relative_reference(reference)) {
    const auto origin = tervane_transfer::origin_of(base);
    require(origin == tervane_transfer::origin_of(url.text));
  }
}

void normalize(std::string_view text) {
  const auto normal = tervane_transfer::normalize_http_url(text);
  if (!normal) return;
  const auto parsed = tervane_transfer::parse_url(*normal);
  if (!parsed) std::abort();
  const Url& url = *parsed;
  require(url.scheme == "http" || url.scheme == "https");
  require(!url.host.empty() && url.host == tervane_text::ascii_lower(url.host));
  require(url.text == *normal);
  require(url.explicit_port() == url.port);
  require(tervane_transfer::normalize_http_url(*normal) == normal);
  if (const auto origin = tervane_transfer::origin_of(text)) require(origin == tervane_transfer::origin_of(*normal));
}

void form(std::string_view text) {
  const std::string encoded = tervane_transfer::form_encode(text);
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
                       c == '-' || c == '.' || c == '_' || c == '+';
    if (plain) continue;
    require(c == '%' && i + 2 < encoded.size());
    for (const char digit : encoded.substr(i + 1, 2))
      require((digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F'));
    i += 2;
  }
  require(tervane_transfer::form_decode(encoded) == text);

  // Pairs split back at '&' and '=' into what went in.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t start = 0; start < text.size();) {
    auto end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const auto item = text.substr(start, end - start);
    const auto equals = item.find('=');
    pairs.emplace_back(std::string(item.substr(0, equals)),
                       equals == std::string_view::npos ? std::string() : std::string(item.substr(equals + 1)));
    start = end + 1;
  }
  const std::string joined = tervane_transfer::form_encode(pairs);
  std::vector<std::pair<std::string, std::string>> back;
  for (std::size_t start = 0; start < joined.size();) {
    auto end = joined.find('&', start);
    if (end == std::string::npos) end = joined.size();
    const std::string_view item = std::string_view(joined).substr(start, end - start);
    const auto equals = item.find('=');
    require(equals != std::string_view::npos);
    back.emplace_back(tervane_transfer::form_decode(item.substr(0, equals)),
                      tervane_transfer::form_decode(item.substr(equals + 1)));
    start = end + 1;
  }
  require(back == pairs);
}

}  // namespace url_fuzz_parts

int url_fuzz(const std::uint8_t* data, std::size_t size) {
  namespace parts = url_fuzz_parts;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 7) {
    case 0: parts::parse(text, {}); break;
    case 1: parts::parse(text, {.any_scheme = true}); break;
    case 2: parts::parse(text, {.encode = true}); break;
    case 3: parts::parse(text, {.any_scheme = true, .encode = true}); break;
    case 4: parts::resolve(text); break;
    case 5: parts::normalize(text); break;
    default: parts::form(text); break;
  }
  return 0;
}

}  // namespace fuzz_targets
