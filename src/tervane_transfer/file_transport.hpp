#pragma once
// Local sources named by `file` URLs, answered from disk as a server would: status 200, the
// file's size as the announced length, the bytes in chunks of at most 65,536. A range request
// gets the whole file. Only sources a caller vouches for reach this transport (see
// `TransferRequest::local_sources`).

#include "tervane_transfer/transport.hpp"

namespace tervane_transfer {

class FileTransport final : public Transport {
 public:
  PendingResponse get(std::string_view url) const override;
  PendingResponse get_range(std::string_view url, std::uint64_t start, std::optional<std::uint64_t> end,
                            std::optional<std::string> validator) const override;
  PendingResponse send_no_redirect(HttpRequest request) const override;
  PendingResponse send(HttpRequest request) const override;
  PendingResponse post_json(std::string_view url, Bytes json) const override;
};

}  // namespace tervane_transfer
