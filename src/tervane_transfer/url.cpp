/*
 * Parses, resolves and normalizes addresses through curl's URL functions, and encodes and decodes
 * form text by hand. An address is set on a fresh handle, read a second time by `settled`, and
 * then copied into a `Url` or written back as text, so no curl handle reaches the callers. Handles
 * have to come from `new_handle`, because it loads the library that `curl()` takes as loaded.
 * Parsing failures come back as curl's message or, from the functions returning an optional, as
 * nothing.
 */
#include "tervane_transfer/url.hpp"

#include <charconv>
#include <memory>

#include "tervane_text/characters.hpp"
#include "tervane_transfer/detail/curl_library.hpp"

namespace tervane_transfer {
namespace {

// Only once a handle exists, so only after the library was loaded.
const detail::CurlLibrary& curl() { return detail::loaded_curl(); }

// `unique_ptr` skips its deleter for null, so a handle that could not be allocated is never passed
// to curl.
struct UrlFree {
  void operator()(CURLU* url) const { curl().url_cleanup(url); }
};
using Handle = std::unique_ptr<CURLU, UrlFree>;

std::expected<Handle, std::string> new_handle() {
  const auto& library = detail::curl_library();
  if (!library) return std::unexpected(library.error());
  Handle url((*library)->url());
  if (!url) return std::unexpected(std::string("out of memory"));
  return url;
}

// Gives nothing both for a part the address lacks and for any other curl error. The text belongs
// to curl's allocator, so it is copied and then released with curl's own `free`.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned int flags = 0) {
  char* text = nullptr;
  if (curl().url_get(url, which, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string value(text);
  curl().free(text);
  return value;
}

std::expected<void, std::string> set(CURLU* url, std::string_view text, unsigned int flags) {
  // curl reads a C string: an embedded NUL would silently cut the address short.
  if (text.find('\0') != std::string_view::npos)
    return std::unexpected(std::string("Malformed input to a URL function"));
  // A `string_view` need not end in a NUL, which curl relies on, hence the copy.
  const std::string owned(text);
  if (const CURLUcode code = curl().url_set(url, CURLUPART_URL, owned.c_str(), flags); code != CURLUE_OK) {
    return std::unexpected(std::string(curl().url_strerror(code)));
  }
  return {};
}

// curl reads a numeric host ("127.1", "0x7f.1") as the address it stands for only when it is
// written plainly; written with escapes it comes back decoded but unread, so the parts would name
// another host than the one the written address reaches. Reading the address once more from its
// own text gives the host as it is used; otherwise the first reading stands, since the written
// text drops an empty query.
std::expected<Handle, std::string> settled(Handle first, unsigned int flags) {
  const auto text = part(first.get(), CURLUPART_URL);
  if (!text) return first;
  auto again = new_handle();
  if (!again) return again;
  if (!set(again->get(), *text, flags) || part(again->get(), CURLUPART_HOST) == part(first.get(), CURLUPART_HOST)) {
    return first;
  }
  return again;
}

// Scheme and host are lowered here so that later code can compare them exactly. The parts are
// fetched without curl's decode flag, so path and query keep their percent escapes. Port, query,
// fragment, user and password stay optional, which keeps an absent part distinct from an empty
// one.
Url parts_of(CURLU* url) {
  Url out;
  out.scheme = tervane_text::ascii_lower(part(url, CURLUPART_SCHEME).value_or(""));
  out.host = tervane_text::ascii_lower(part(url, CURLUPART_HOST).value_or(""));
  out.port = part(url, CURLUPART_PORT);
  out.path = part(url, CURLUPART_PATH).value_or("/");
  if (out.path.empty()) out.path = "/";
  out.query = part(url, CURLUPART_QUERY);
  out.fragment = part(url, CURLUPART_FRAGMENT);
  out.user = part(url, CURLUPART_USER);
  out.password = part(url, CURLUPART_PASSWORD);
  out.text = part(url, CURLUPART_URL).value_or("");
  return out;
}

std::uint16_t default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  // Zero stands for a scheme without a known default.
  return 0;
}

bool form_safe(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

void append_encoded(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  // The unsigned type matters: a byte such as 0xC3 then gives the indexes 12 and 3, hence `%C3`,
  // where a negative value would index outside `hex`.
  for (const unsigned char c : text) {
    if (form_safe(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::uint16_t Url::port_number() const {
  if (!port) return default_port(scheme);
  std::uint16_t number = 0;
  const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), number);
  // The whole text must be a number that fits 16 bits; `70000` overflows and `80x` leaves a rest,
  // and both give 0.
  if (error != std::errc() || end != port->data() + port->size()) return 0;
  return number;
}

std::optional<std::string> Url::explicit_port() const {
  // Ports are compared as numbers, so 443 on https gives nothing while 8443 is returned as
  // written.
  if (!port || port_number() == default_port(scheme)) return std::nullopt;
  return port;
}

std::expected<Url, std::string> parse_url(std::string_view text, UrlRules rules) {
  auto url = new_handle();
  if (!url) return std::unexpected(std::move(url.error()));
  const unsigned int flags = (rules.any_scheme ? CURLU_NON_SUPPORT_SCHEME : 0u) | (rules.encode ? CURLU_URLENCODE : 0u);
  if (auto done = set(url->get(), text, flags); !done) return std::unexpected(std::move(done.error()));
  // The second reading uses the same flags, since text accepted under looser rules could be
  // refused under stricter ones.
  auto read = settled(std::move(*url), flags);
  if (!read) return std::unexpected(std::move(read.error()));
  return parts_of(read->get());
}

std::expected<Url, std::string> resolve_url(std::string_view base, std::string_view reference) {
  auto url = new_handle();
  if (!url) return std::unexpected(std::move(url.error()));
  if (auto done = set(url->get(), base, 0); !done) return std::unexpected(std::move(done.error()));
  // Setting an address on a handle that holds one resolves it as a reference against the old one.
  if (auto done = set(url->get(), reference, CURLU_URLENCODE); !done) return std::unexpected(std::move(done.error()));
  auto read = settled(std::move(*url), CURLU_URLENCODE);
  if (!read) return std::unexpected(std::move(read.error()));
  return parts_of(read->get());
}

std::optional<std::string> origin_of(std::string_view url) {
  auto parsed = parse_url(url);
  if (!parsed || parsed->host.empty() || (parsed->scheme != "http" && parsed->scheme != "https")) return std::nullopt;
  return parsed->scheme + "://" + parsed->host + ":" + std::to_string(parsed->port_number());
}

std::optional<std::string> host_of(std::string_view url) {
  auto parsed = parse_url(url);
  if (!parsed || parsed->host.empty()) return std::nullopt;
  return std::move(parsed->host);
}

std::optional<std::string> normalize_http_url(std::string_view candidate) {
  auto first = new_handle();
  // Schemes curl does not support pass this step and are turned away by the http and https test
  // below.
  if (!first || !set(first->get(), candidate, CURLU_URLENCODE | CURLU_NON_SUPPORT_SCHEME)) return std::nullopt;
  auto url = settled(std::move(*first), CURLU_URLENCODE | CURLU_NON_SUPPORT_SCHEME);
  if (!url) return std::nullopt;
  const auto scheme = tervane_text::ascii_lower(part(url->get(), CURLUPART_SCHEME).value_or(""));
  const auto host = part(url->get(), CURLUPART_HOST);
  if ((scheme != "http" && scheme != "https") || !host || host->empty()) return std::nullopt;
  const auto lower = tervane_text::ascii_lower(*host);
  if (curl().url_set(url->get(), CURLUPART_HOST, lower.c_str(), 0) != CURLUE_OK) return std::nullopt;
  return part(url->get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
}

std::string form_encode(std::string_view text) {
  std::string out;
  append_encoded(out, text);
  return out;
}

std::string form_encode(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    // Each pair adds at least its `=`, so `out` is empty only before the first one, even if a key
    // and value are both empty. The pairs (a, `1 2`) and (b, empty) give `a=1+2&b=`.
    if (!out.empty()) out += '&';
    append_encoded(out, key);
    out += '=';
    append_encoded(out, value);
  }
  return out;
}

// Never fails: a `%` without two hex digits after it is copied as it stands, so `100%` comes back
// unchanged. Decoded bytes are not looked at again, so `%2541` gives `%41` and `%2B` gives a real
// plus sign.
std::string form_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace tervane_transfer
