#pragma once
// HTTP and HTTPS through libcurl. One driver thread per transport (shared by its copies) runs
// every request of it; bodies are handed over through a bounded buffer, and a reader that falls
// behind pauses its connection rather than letting memory grow. A body the reader asks to have
// written through goes from curl's receive buffer straight into the reader's file on that thread
// (see `Body::write_through`); the time those writes take does not count against any request's
// no-progress stretch. Requests and redirects are
// limited to http and https, at most 10 redirects are followed (none by `send_no_redirect`),
// bodies arrive exactly as sent (no content decoding, so byte ranges mean raw bytes), and every
// request carries the user agent of its options and `accept: */*`. Creating a transport loads
// nothing: libcurl is loaded and the driver started by the first request, and a missing libcurl
// fails that request (and every later one) with the loader's reason. Callers end a request by
// dropping it, which takes effect at once even while a server stalls; on its own a request fails,
// as worth another try, when its connection does not stand within the connect deadline or
// delivers too little within the no-progress stretch (see `TransferLimits`). Connections are
// probed with TCP keep-alive. By default a redirect from a public address never leads to this
// computer or the player's network (see `AddressRule`).
//
//   auto transport = HttpTransport::create({.ca_file = authority.ca_file()});
//   auto response = transport->get("https://127.0.0.1:8443/file").wait();

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tervane_transfer/addresses.hpp"
#include "tervane_transfer/limits.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_transfer {

namespace detail {
class DriverStart;
}

struct HttpTransportOptions {
  // Certificates to trust in place of the system's store (tests trust their own authority).
  std::optional<std::filesystem::path> ca_file{};
  // Bytes a body buffers before its connection is paused until the reader catches up.
  std::size_t body_buffer = std::size_t{2} << 20;
  // curl's receive buffer: the most one chunk of a body holds. Large buffers keep the per-chunk
  // work (a hand-over, a write, a ledger entry) small against the bytes moved.
  std::size_t receive_buffer = std::size_t{512} << 10;
  // The `user-agent` of every request ("Name/version"); none is sent when empty.
  std::string user_agent{};
  // The name of the thread that drives the transfers (at most 15 bytes; empty: unnamed).
  std::string thread_name{};
  // Only the connect, no-progress, low-speed and keep-alive figures apply here.
  TransferLimits limits{};
  // Where requests may connect, checked on the resolved address before each connection opens and
  // before a request goes out on a connection used again. A refused address fails its request,
  // not worth another try, with `refused_address_text`.
  AddressRule addresses{};
};

class HttpTransport final : public Transport {
 public:
  [[nodiscard]] static std::expected<HttpTransport, TransportError> create(HttpTransportOptions options = {});

  PendingResponse start(HttpRequest request) const override;

 private:
  explicit HttpTransport(std::shared_ptr<detail::DriverStart> start) : start_(std::move(start)) {}

  std::shared_ptr<detail::DriverStart> start_;
};

}  // namespace tervane_transfer
