/*
 * Walks the candidate addresses in the order given and returns the first document that arrives
 * within the size limit. Each failure is kept with its address, and the list becomes the error
 * once the loop runs out. An empty list or a cancellation ends the call earlier, with an error
 * that carries no failures.
 */
#include "tervane_core/network/fetch_document.hpp"

#include <algorithm>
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
                                                    const std::vector<std::string>& candidates,
                                                    const tt::CancellationToken& token,
                                                    const std::vector<std::string>& local_candidates) {
  if (candidates.empty()) return std::unexpected(FetchError::no_source());
  std::vector<FetchError::Failure> failures;
  bool answered = false;
  // One after another, never in parallel: a mirror is only asked when the source before failed.
  for (const auto& candidate : candidates) {
    // The match is on the exact text of the address, so a differently spelled path to the same
    // file does not count as local.
    const bool local = std::find(local_candidates.begin(), local_candidates.end(), candidate) != local_candidates.end();
    auto bytes = tt::fetch(engine, candidate, document_limit, document_retry(), token, local);
    if (bytes) return std::move(*bytes);
    if (bytes.error().cancelled) return std::unexpected(FetchError::cancelled());
    // Once true this stays true: a 404 followed by a closed connection still counts as answered.
    answered = answered || bytes.error().answered;
    failures.push_back({candidate, bytes.error().message, bytes.error().status});
  }
  return std::unexpected(FetchError::all_failed(std::move(failures), answered));
}

}  // namespace tervane_core::network
