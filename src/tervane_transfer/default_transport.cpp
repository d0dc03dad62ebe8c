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

PendingResponse DefaultTransport::start(HttpRequest request) const {
  if (request.method == HttpMethod::Get && is_file_url(request.url)) return local_.start(std::move(request));
  return http_.start(std::move(request));
}

}  // namespace tervane_transfer
