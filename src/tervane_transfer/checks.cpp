#include "tervane_transfer/checks.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>

#include <fmt/format.h>

namespace tervane_transfer {
namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// A decimal unsigned 64-bit number with an optional leading plus sign.
std::optional<std::uint64_t> parse_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

AttemptFailure AttemptFailure::failed(std::string message, bool retryable) {
  return AttemptFailure{Kind::Failed, std::move(message), retryable, std::nullopt};
}
AttemptFailure AttemptFailure::cancelled() { return AttemptFailure{Kind::Cancelled, {}, false, std::nullopt}; }
AttemptFailure AttemptFailure::paused() { return AttemptFailure{Kind::Paused, {}, false, std::nullopt}; }
AttemptFailure AttemptFailure::fatal_error(TransferError error) {
  return AttemptFailure{Kind::Fatal, {}, false, std::move(error)};
}

AttemptFailure AttemptFailure::file_error(std::string operation, const std::filesystem::path& path,
                                          const std::error_code& error) {
  return fatal_error(file_system_error(std::move(operation), path, error));
}

AttemptFailure status_failure(std::uint16_t status) {
  return AttemptFailure::failed(fmt::format("HTTP status {}", status), status == 408 || status == 429 || status >= 500);
}

std::optional<ContentRange> content_range(const TransportResponse& response) {
  const auto header = response.header("content-range");
  if (!header) return std::nullopt;
  auto value = trim(*header);
  if (!value.starts_with("bytes")) return std::nullopt;
  value.remove_prefix(5);
  value = trim(value);
  const auto slash = value.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto range = value.substr(0, slash);
  const auto hyphen = range.find('-');
  if (hyphen == std::string_view::npos) return std::nullopt;
  const auto start = parse_count(trim(range.substr(0, hyphen)));
  if (!start) return std::nullopt;
  return ContentRange{*start, parse_count(trim(value.substr(slash + 1)))};
}

std::optional<std::string> range_validator(const TransportResponse& response) {
  if (const auto etag = response.header("etag")) {
    const auto value = trim(*etag);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return std::string(value);
  }
  if (const auto modified = response.header("last-modified")) {
    const auto value = trim(*modified);
    if (!value.empty()) return std::string(value);
  }
  return std::nullopt;
}

bool names_another_entity(const TransportResponse& response, std::string_view validator) {
  if (validator.starts_with('"')) {
    const auto etag = response.header("etag");
    if (!etag) return false;
    const auto value = trim(*etag);
    // A weak ETag is no statement about the bytes.
    return value.size() >= 2 && value.front() == '"' && value.back() == '"' && value != validator;
  }
  const auto modified = response.header("last-modified");
  if (!modified) return false;
  const auto value = trim(*modified);
  return !value.empty() && value != validator;
}

std::expected<void, std::string> check(const TransferRequest& request, std::optional<std::uint64_t> announced,
                                       std::uint64_t received, std::uint64_t file_size,
                                       std::optional<ContentHasher> hasher) {
  if (announced && *announced != received) {
    return std::unexpected(fmt::format("response length was {}, expected {}", received, *announced));
  }
  if (request.expected_size && *request.expected_size != file_size) {
    return std::unexpected(fmt::format("file size was {}, expected {}", file_size, *request.expected_size));
  }
  return verify_digest(request, std::move(hasher));
}

std::expected<void, std::string> verify_digest(const TransferRequest& request, std::optional<ContentHasher> hasher) {
  if (!request.expected_digest || !hasher) return {};
  const auto& expected = *request.expected_digest;
  const std::string computed = std::move(*hasher).finish_hex();
  const bool same = computed.size() == expected.hex.size() &&
                    std::equal(computed.begin(), computed.end(), expected.hex.begin(), [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
  if (same) return {};
  return std::unexpected(fmt::format("{} was {}, expected {}", expected.kind_name(), computed, expected.hex));
}

std::error_code hash_prefix(const std::filesystem::path& path, std::uint64_t length, ContentHasher& hasher) {
  if (auto hashed = tervane_io::hash_file(path, hasher.hasher(), length); !hashed) return hashed.error().code;
  return {};
}

std::uint64_t Kept::first_missing() const {
  const auto holes = gaps(ranges, total.value_or(std::numeric_limits<std::uint64_t>::max()));
  return holes.empty() ? 0 : holes.front().start;
}

}  // namespace tervane_transfer
