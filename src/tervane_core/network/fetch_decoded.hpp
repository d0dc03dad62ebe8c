// fetch_decoded: a metadata document counts as fetched only when it also decodes. A source that
// answers with something else (an HTML error page with status 200, a truncated list) is recorded
// as failed and the next candidate is tried, so a broken mirror never hides a working one.
//
//   auto versions = fetch_decoded(network.fetcher(), chain->candidates(url),
//                                 [](const Bytes& bytes) { return decode_versions(bytes); },
//                                 token, chain->local_candidates(url));
//   // "every source failed; https://a/x: unexpected loader answer: ...; https://b/x: HTTP 404"
//
// Each candidate is fetched as `fetch_document` fetches one (32 MiB limit, `document_retry()`,
// `file` addresses only when listed in `local_candidates`), one after another; a cancelled token
// ends the whole call as `FetchError::cancelled()`. The decoder gives `std::expected<T, E>` where
// E is a text or has `message()`; its text is what the failure lists for that candidate. A
// refused document counts as an answer for `FetchError::answered`, since the source did answer.
#pragma once

#include <concepts>
#include <expected>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tervane_core/network/fetch_document.hpp"
#include "tervane_core/network/fetch_error.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::network {

namespace detail {
template <class E>
std::string decode_failure_text(const E& error) {
  if constexpr (std::convertible_to<const E&, std::string>)
    return std::string(error);
  else
    return error.message();
}
}  // namespace detail

template <class Decode>
auto fetch_decoded(const tervane_transfer::TransferEngine& engine, const std::vector<std::string>& candidates,
                   Decode&& decode, const tervane_transfer::CancellationToken& token = {},
                   const std::vector<std::string>& local_candidates = {})
    -> std::expected<typename std::invoke_result_t<Decode&, const tervane_transfer::Bytes&>::value_type, FetchError> {
  if (candidates.empty()) return std::unexpected(FetchError::no_source());
  std::vector<FetchError::Failure> failures;
  bool answered = false;
  for (const std::string& candidate : candidates) {
    auto bytes = fetch_document(engine, {candidate}, token, local_candidates);
    if (!bytes && bytes.error().kind() == FetchError::Kind::Cancelled) return std::unexpected(std::move(bytes.error()));
    if (!bytes) {
      answered = answered || bytes.error().answered();
      for (auto& failure : bytes.error().failures()) failures.push_back(failure);
      continue;
    }
    auto value = decode(std::as_const(*bytes));
    if (value) return std::move(*value);
    answered = true;
    failures.push_back({candidate, detail::decode_failure_text(value.error())});
  }
  return std::unexpected(FetchError::all_failed(std::move(failures), answered));
}

}  // namespace tervane_core::network
