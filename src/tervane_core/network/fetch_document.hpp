// fetch_document: one small document (a JSON file, a metadata answer) into memory, from the
// first of its candidate addresses that gives it. Candidates are tried one after another, each
// with `document_retry()` (2 attempts, 250 ms apart) and the 32 MiB limit, on an engine over the
// shared budget (`Network::fetcher`), so document fetches count against the launcher's limit.
//
//   auto chain = network.chain();
//   auto bytes = fetch_document(network.fetcher(), chain->candidates(url), token, chain->local_candidates(url));
//   if (!bytes) return std::unexpected(ServiceError::unreachable(bytes.error().message()));
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "tervane_core/network/fetch_error.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::network {

// Bytes a fetched document may have: 32 MiB; a document of exactly this size is accepted.
inline constexpr std::uint64_t document_limit = 33'554'432;

// 2 attempts per candidate, the second 250 ms after the first failed.
const tervane_transfer::RetryPolicy& document_retry();

// A `file` candidate is read only when it is one of `local_candidates` (those the chain's local
// mirrors yield); a cancelled token ends the fetch at once as "operation was cancelled".
[[nodiscard]] std::expected<tervane_transfer::Bytes, FetchError> fetch_document(
    const tervane_transfer::TransferEngine& engine, const std::vector<std::string>& candidates,
    const tervane_transfer::CancellationToken& token = {}, const std::vector<std::string>& local_candidates = {});

}  // namespace tervane_core::network
