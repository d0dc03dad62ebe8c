#include "tervane_core/network/fetch_document.hpp"

#include <chrono>

#include "tervane_transfer/batch.hpp"

namespace tervane_core::network {

namespace tt = tervane_transfer;

const tt::RetryPolicy& document_retry() {
  static const tt::RetryPolicy policy =
      *tt::RetryPolicy::fixed(2, std::chrono::milliseconds(250), std::chrono::milliseconds(250));
  return policy;
}

std::expected<tt::Bytes, FetchError> fetch_document(const tt::TransferEngine& engine,
                                                    const std::vector<std::string>& candidates) {
  if (candidates.empty()) return std::unexpected(FetchError::no_source());
  std::vector<FetchError::Failure> failures;
  bool answered = false;
  // One after another, never in parallel: a mirror is only asked when the source before failed.
  for (const auto& candidate : candidates) {
    auto bytes = tt::fetch(engine, candidate, document_limit, document_retry());
    if (bytes) return std::move(*bytes);
    answered = answered || bytes.error().answered;
    failures.push_back({candidate, bytes.error().message});
  }
  return std::unexpected(FetchError::all_failed(std::move(failures), answered));
}

}  // namespace tervane_core::network
