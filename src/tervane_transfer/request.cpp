#include "tervane_transfer/request.hpp"

#include <algorithm>
#include <limits>

#include "tervane_text/characters.hpp"
#include "tervane_text/format.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_transfer {
namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A path as its components, so that doubled or trailing separators and `.` components inside
// the path do not make two spellings of one path differ.
std::vector<std::filesystem::path> components(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> parts;
  for (const auto& part : path) {
    if (part.empty()) continue;
    if (part == "." && !parts.empty()) continue;
    parts.push_back(part);
  }
  return parts;
}

std::expected<TransferRequest, TransferError> with_digest(TransferRequest request, std::string_view hex,
                                                          ContentDigest::Kind kind) {
  auto digest = ContentDigest::parse(hex, kind);
  if (!digest) return std::unexpected(std::move(digest.error()));
  request.expected_digest = std::move(*digest);
  return request;
}

}  // namespace

std::vector<std::string> distinct_sources(std::vector<std::string> sources) {
  std::vector<std::string> kept;
  for (auto& source : sources) {
    if (tervane_text::is_blank(source) || std::find(kept.begin(), kept.end(), source) != kept.end()) continue;
    kept.push_back(std::move(source));
  }
  return kept;
}

std::expected<ContentDigest, TransferError> ContentDigest::parse(std::string_view text, Kind kind) {
  const std::size_t length = kind == Kind::Sha1 ? 40 : 64;
  if (text.size() != length || !std::all_of(text.begin(), text.end(), is_hex_digit)) {
    return std::unexpected(TransferError::invalid_request(fmt::format("invalid {} digest: {}", kind_name(kind), text)));
  }
  std::string hex(text);
  std::transform(hex.begin(), hex.end(), hex.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'F' ? c + ('a' - 'A') : c); });
  return ContentDigest{kind, std::move(hex)};
}

std::string_view ContentDigest::kind_name(Kind kind) { return kind == Kind::Sha1 ? "SHA-1" : "SHA-256"; }

std::expected<RetryPolicy, TransferError> RetryPolicy::fixed(std::uint64_t attempts,
                                                             std::chrono::nanoseconds initial_delay,
                                                             std::chrono::nanoseconds maximum_delay) {
  if (attempts == 0) return std::unexpected(TransferError::invalid_request("retry attempts must be positive"));
  if (initial_delay > maximum_delay) {
    return std::unexpected(TransferError::invalid_request("initial retry delay exceeds maximum delay"));
  }
  return RetryPolicy{attempts, initial_delay, maximum_delay};
}

std::chrono::nanoseconds RetryPolicy::delay_before_attempt(std::uint64_t attempt) const {
  if (attempt <= 1 || initial_delay.count() <= 0) return std::chrono::nanoseconds::zero();
  const std::uint64_t exponent = attempt - 2;
  const std::uint64_t factor =
      exponent >= 32 ? std::numeric_limits<std::uint32_t>::max() : (std::uint64_t{1} << exponent);
  const auto initial = static_cast<std::uint64_t>(initial_delay.count());
  const auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::chrono::nanoseconds::rep>::max());
  if (initial > limit / factor) return maximum_delay;
  return std::min(std::chrono::nanoseconds(static_cast<std::chrono::nanoseconds::rep>(initial * factor)),
                  maximum_delay);
}

std::expected<TransferRequest, TransferError> TransferRequest::create(std::string id, std::vector<std::string> sources,
                                                                      std::filesystem::path destination) {
  if (tervane_text::is_blank(id))
    return std::unexpected(TransferError::invalid_request("transfer id must not be empty"));
  auto kept = distinct_sources(std::move(sources));
  if (kept.empty()) return std::unexpected(TransferError::invalid_request("at least one non-empty source is required"));
  if (destination.empty()) return std::unexpected(TransferError::invalid_request("destination must not be empty"));
  TransferRequest request;
  request.id = std::move(id);
  request.sources = std::move(kept);
  request.destination = std::move(destination);
  return request;
}

std::expected<TransferRequest, TransferError> TransferRequest::expect_sha1(std::string_view hex) const& {
  return with_digest(*this, hex, ContentDigest::Kind::Sha1);
}
std::expected<TransferRequest, TransferError> TransferRequest::expect_sha1(std::string_view hex) && {
  return with_digest(std::move(*this), hex, ContentDigest::Kind::Sha1);
}
std::expected<TransferRequest, TransferError> TransferRequest::expect_sha256(std::string_view hex) const& {
  return with_digest(*this, hex, ContentDigest::Kind::Sha256);
}
std::expected<TransferRequest, TransferError> TransferRequest::expect_sha256(std::string_view hex) && {
  return with_digest(std::move(*this), hex, ContentDigest::Kind::Sha256);
}

TransferRequest TransferRequest::with_cache_candidate(std::filesystem::path candidate) && {
  const auto wanted = components(candidate);
  const bool listed = std::any_of(cache_candidates.begin(), cache_candidates.end(),
                                  [&](const std::filesystem::path& p) { return components(p) == wanted; });
  if (!listed) cache_candidates.push_back(std::move(candidate));
  return std::move(*this);
}

TransferRequest TransferRequest::with_local_source(std::string url) && {
  if (!is_local_source(url)) local_sources.push_back(std::move(url));
  return std::move(*this);
}

bool TransferRequest::is_local_source(std::string_view url) const {
  return std::find(local_sources.begin(), local_sources.end(), url) != local_sources.end();
}

TransferError TransferError::invalid_request(std::string text) {
  TransferError error(Kind::InvalidRequest);
  error.detail_ = std::move(text);
  return error;
}

TransferError TransferError::cancelled() { return TransferError(Kind::Cancelled); }

TransferError TransferError::file_system(std::string operation, std::filesystem::path path, std::string message) {
  TransferError error(Kind::FileSystem);
  error.operation_ = std::move(operation);
  error.path_ = std::move(path);
  error.detail_ = std::move(message);
  return error;
}

TransferError TransferError::all_sources_failed(std::string id, std::vector<SourceFailure> failures) {
  TransferError error(Kind::AllSourcesFailed);
  error.id_ = std::move(id);
  error.failures_ = std::move(failures);
  return error;
}

std::string TransferError::message() const {
  switch (kind_) {
    case Kind::InvalidRequest: return fmt::format("invalid transfer request: {}", detail_);
    case Kind::Cancelled: return "transfer was cancelled";
    case Kind::FileSystem:
      return fmt::format("failed to {} {}: {}", operation_, tervane_text::lossy_utf8(path_.native()), detail_);
    case Kind::AllSourcesFailed: {
      // Each source once, at the place of its first failure, with its last failure.
      std::vector<const SourceFailure*> latest;
      for (const auto& failure : failures_) {
        auto same = std::find_if(latest.begin(), latest.end(),
                                 [&](const SourceFailure* seen) { return seen->source == failure.source; });
        if (same == latest.end()) {
          latest.push_back(&failure);
        } else {
          *same = &failure;
        }
      }
      std::string text = fmt::format("all sources failed for {}", id_);
      for (std::size_t i = 0; i < latest.size(); ++i) {
        text += fmt::format("{}{} ({})", i == 0 ? ": " : "; ", latest[i]->source, latest[i]->reason);
      }
      return text;
    }
  }
  return {};
}

const std::string& TransferEvent::id() const {
  return std::visit([](const auto& event) -> const std::string& { return event.id; }, value);
}

}  // namespace tervane_transfer
