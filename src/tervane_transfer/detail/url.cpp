#include "tervane_transfer/detail/url.hpp"

#include <memory>

#include "tervane_transfer/detail/curl_library.hpp"

namespace tervane_transfer::detail {
namespace {

// Only once a handle exists, so only after the library was loaded.
const CurlLibrary& curl() { return loaded_curl(); }

struct UrlDeleter {
  void operator()(CURLU* url) const { curl().url_cleanup(url); }
};

std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned int flags) {
  char* text = nullptr;
  if (curl().url_get(url, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string value(text);
  curl().free(text);
  return value;
}

}  // namespace

std::expected<ParsedUrl, std::string> parse_url(std::string_view text) {
  const auto& library = curl_library();
  if (!library) return std::unexpected(library.error());
  std::unique_ptr<CURLU, UrlDeleter> url((*library)->url());
  if (!url) return std::unexpected("out of memory");
  const std::string owned(text);
  if (const auto code = curl().url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME);
      code != CURLUE_OK) {
    return std::unexpected(curl().url_strerror(code));
  }
  ParsedUrl parsed;
  parsed.scheme = part(url.get(), CURLUPART_SCHEME, 0).value_or("");
  parsed.host = part(url.get(), CURLUPART_HOST, CURLU_URLDECODE);
  if (parsed.host && parsed.host->empty()) parsed.host.reset();
  parsed.path = part(url.get(), CURLUPART_PATH, CURLU_URLDECODE).value_or("");
  return parsed;
}

}  // namespace tervane_transfer::detail
