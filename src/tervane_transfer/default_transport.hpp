#pragma once
// The transport the launcher uses everywhere: `file` URLs of GET requests go to the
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

  PendingResponse start(HttpRequest request) const override;

  const HttpTransport& http() const { return http_; }

 private:
  HttpTransport http_;
  FileTransport local_;
};

}  // namespace tervane_transfer
