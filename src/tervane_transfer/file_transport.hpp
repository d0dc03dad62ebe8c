#pragma once
// Local sources named by `file` URLs, answered from disk as a server would: status 200, the
// file's size as the announced length, the bytes in chunks of at most 65,536. A range request
// gets the whole file. Only sources a caller vouches for reach this transport (see
// `TransferRequest::local_sources`).

#include "tervane_transfer/transport.hpp"

namespace tervane_transfer {

class FileTransport final : public Transport {
 public:
  // GET only; a Range header is ignored.
  PendingResponse start(HttpRequest request) const override;
};

}  // namespace tervane_transfer
