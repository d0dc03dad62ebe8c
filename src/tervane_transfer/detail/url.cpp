#include "tervane_transfer/detail/url.hpp"

#include <memory>

#include <curl/curl.h>

namespace tervane_transfer::detail {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned int flags) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

}  // namespace

std::expected<ParsedUrl, std::string> parse_url(std::string_view text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return std::unexpected("out of memory");
  const std::string owned(text);
  if (const auto code = curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME);
      code != CURLUE_OK) {
    return std::unexpected(curl_url_strerror(code));
  }
  ParsedUrl parsed;
  parsed.scheme = part(url.get(), CURLUPART_SCHEME, 0).value_or("");
  parsed.host = part(url.get(), CURLUPART_HOST, CURLU_URLDECODE);
  if (parsed.host && parsed.host->empty()) parsed.host.reset();
  parsed.path = part(url.get(), CURLUPART_PATH, CURLU_URLDECODE).value_or("");
  return parsed;
}

}  // namespace tervane_transfer::detail
