#pragma once
// Many files at once, and small documents into memory.
//
// `transfer_batch` runs the single-file transfer for every request, each on its own worker
// thread, never more at once than the budget's current size, and gives one report with every
// file's result (it never fails as a whole). Follow it through the engine's events.
//
//   auto report = transfer_batch(engine, std::move(requests), token);
//   if (report.failed() > 0) for (auto& [id, result] : report.results) ...
//
// `fetch` reads one document (a catalogue, a version list) into memory under a byte limit,
// holding one budget connection per attempt and retrying as the policy says.
//
//   auto bytes = fetch(engine, url, 32 << 20, *RetryPolicy::fixed(2, 250ms, 250ms));
//   if (!bytes) show(bytes.error().message);

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_transfer {

struct TransferBatchReport {
  // One entry per distinct id, ordered by id; a worker that died gives "worker-{n}".
  std::map<std::string, std::expected<TransferOutcome, TransferError>> results;

  std::size_t succeeded() const;
  std::size_t failed() const;
};

// Requests sharing an id are all refused ("duplicate transfer id: {}") and none of them runs.
// A cancelled token still gives an entry for every request (normally `Cancelled`).
TransferBatchReport transfer_batch(const TransferEngine& engine, std::vector<TransferRequest> requests,
                                   CancellationToken token);

struct FetchFailure {
  std::string message;
  // An HTTP answer ended the attempt (a status outside 2xx, or a body over the limit); false
  // when no answer came, the body broke off, or no connection could be had.
  bool answered = false;
  bool retryable = false;
  // The token was cancelled; the connection is given back before the failure is.
  bool cancelled = false;
  // The HTTP status of an answer outside 2xx; callers decide by it, never by the message.
  std::optional<std::uint16_t> status{};

  bool operator==(const FetchFailure&) const = default;
};

// The document's bytes; fails with "HTTP {status}", "document is larger than the limit",
// "transfer was cancelled", or the transport's message. Only the bytes that arrive count
// against the limit. A `file` URL is read only when the caller vouches for it with `local`
// (as `TransferRequest::local_sources`); the token ends any wait at once.
[[nodiscard]] std::expected<Bytes, FetchFailure> fetch(const TransferEngine& engine, std::string_view url,
                                                       std::uint64_t limit, const RetryPolicy& policy,
                                                       const CancellationToken& token = {}, bool local = false);

}  // namespace tervane_transfer
