#include "tervane_transfer/default_transport.hpp"

#include "tervane_transfer/sources.hpp"

namespace tervane_transfer {
namespace {

// A file URL the parser refuses (a foreign host) still goes to the local transport, which
// reports it as an invalid file URL.
bool is_file_url(std::string_view url) { return url_scheme(url) == "file"; }

}  // namespace

std::expected<DefaultTransport, TransportError> DefaultTransport::create(HttpTransportOptions options) {
  auto http = HttpTransport::create(std::move(options));
  if (!http) return std::unexpected(std::move(http.error()));
  return DefaultTransport(std::move(*http));
}

PendingResponse DefaultTransport::get(std::string_view url) const {
  return is_file_url(url) ? local_.get(url) : http_.get(url);
}

PendingResponse DefaultTransport::get_range(std::string_view url, std::uint64_t start, std::optional<std::uint64_t> end,
                                            std::optional<std::string> validator) const {
  if (is_file_url(url)) return local_.get(url);
  return http_.get_range(url, start, end, std::move(validator));
}

PendingResponse DefaultTransport::send_no_redirect(HttpRequest request) const { return http_.send_no_redirect(std::move(request)); }
PendingResponse DefaultTransport::send(HttpRequest request) const { return http_.send(std::move(request)); }
PendingResponse DefaultTransport::post_json(std::string_view url, Bytes json) const { return http_.post_json(url, std::move(json)); }

}  // namespace tervane_transfer
