#include "tervane_core/appearance/skin/url_parts.hpp"

#include "tervane_transfer/url.hpp"

namespace tervane_core::appearance::skin {

std::string UrlParts::text() const {
  std::string out = scheme + "://" + host;
  if (port) out += ":" + *port;
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::expected<UrlParts, std::string> url_parts(std::string_view text) {
  auto url = tervane_transfer::parse_url(text);
  if (!url) return std::unexpected(std::move(url.error()));
  UrlParts parts;
  parts.port = url->explicit_port();
  parts.scheme = std::move(url->scheme);
  parts.host = std::move(url->host);
  parts.path = std::move(url->path);
  parts.query = std::move(url->query);
  parts.fragment = std::move(url->fragment);
  parts.user = url->user.has_value() || url->password.has_value();
  return parts;
}

}  // namespace tervane_core::appearance::skin
