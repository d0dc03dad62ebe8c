#include "tervane_core/appearance/skin/url_parts.hpp"

#include <algorithm>
#include <cctype>
#include <memory>

#include <curl/curl.h>

namespace tervane_core::appearance::skin {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::string UrlParts::text() const {
  std::string out = scheme + "://" + host;
  if (port) out += ":" + *port;
  out += path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::expected<UrlParts, std::string> url_parts(std::string_view text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  if (!url) return std::unexpected(std::string("out of memory"));
  const std::string owned(text);
  if (const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), 0); code != CURLUE_OK) {
    return std::unexpected(std::string(curl_url_strerror(code)));
  }
  const auto part = [&](CURLUPart which) -> std::optional<std::string> {
    char* value = nullptr;
    if (curl_url_get(url.get(), which, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
    std::string out(value);
    curl_free(value);
    return out;
  };
  UrlParts parts;
  parts.scheme = lower(part(CURLUPART_SCHEME).value_or(""));
  parts.host = lower(part(CURLUPART_HOST).value_or(""));
  parts.path = part(CURLUPART_PATH).value_or("/");
  parts.port = part(CURLUPART_PORT);
  if (parts.port &&
      ((parts.scheme == "https" && *parts.port == "443") || (parts.scheme == "http" && *parts.port == "80"))) {
    parts.port.reset();
  }
  parts.user = part(CURLUPART_USER).has_value() || part(CURLUPART_PASSWORD).has_value();
  parts.query = part(CURLUPART_QUERY);
  parts.fragment = part(CURLUPART_FRAGMENT);
  return parts;
}

}  // namespace tervane_core::appearance::skin
