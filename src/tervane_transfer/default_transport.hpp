#pragma once
// The transport the launcher uses everywhere: `file` URLs of `get` and `get_range` go to the
// local-file transport (a range is then ignored and the whole file answered), everything else to
// HTTP. Whoever fetches a URL that came out of a downloaded document must check it with
// `refuse_source` first (the engine does): only sources the caller vouches for may be local.

#include <memory>

#include "tervane_transfer/file_transport.hpp"
#include "tervane_transfer/http_transport.hpp"

namespace tervane_transfer {

class DefaultTransport final : public Transport {
 public:
  [[nodiscard]] static std::expected<DefaultTransport, TransportError> create(HttpTransportOptions options = {});
  explicit DefaultTransport(HttpTransport http) : http_(std::move(http)) {}

  PendingResponse get(std::string_view url) const override;
  PendingResponse get_range(std::string_view url, std::uint64_t start, std::optional<std::uint64_t> end,
                            std::optional<std::string> validator) const override;
  PendingResponse send_no_redirect(HttpRequest request) const override;
  PendingResponse send(HttpRequest request) const override;
  PendingResponse post_json(std::string_view url, Bytes json) const override;

  const HttpTransport& http() const { return http_; }

 private:
  HttpTransport http_;
  FileTransport local_;
};

}  // namespace tervane_transfer
