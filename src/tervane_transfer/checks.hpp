#pragma once
// The small decisions around one download attempt: whether a status ends it and is worth
// another try, what a partial answer says about its bytes, which validator to keep for a later
// resumed request, and whether a finished answer and file match what the request expects.
// Everything here is a pure function of its inputs except `hash_prefix`, which reads a file.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_transfer/files.hpp"
#include "tervane_transfer/pieces.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_transfer {

// How one attempt failed.
struct AttemptFailure {
  enum class Kind { Failed, Cancelled, Paused, Fatal };

  Kind kind = Kind::Failed;
  std::string message;                 // Failed
  bool retryable = false;              // Failed: whether the same source may be tried again
  std::optional<TransferError> fatal;  // Fatal: ends the whole transfer

  static AttemptFailure failed(std::string message, bool retryable);
  static AttemptFailure cancelled();
  static AttemptFailure paused();
  static AttemptFailure fatal_error(TransferError error);
  // A file of the download that could not be opened, read or written: it ends the transfer.
  static AttemptFailure file_error(std::string operation, const std::filesystem::path& path,
                                   const std::error_code& error);

  bool operator==(const AttemptFailure&) const = default;
};

// "HTTP status {}", retryable for 408, 429 and every status from 500 on.
AttemptFailure status_failure(std::uint16_t status);

struct ContentRange {
  std::uint64_t start = 0;
  std::optional<std::uint64_t> total;
  bool operator==(const ContentRange&) const = default;
};

// The first `content-range` header read as "bytes {start}-{last}/{total}"; the last byte is not
// examined and an unreadable total is unknown.
std::optional<ContentRange> content_range(const TransportResponse& response);

// A strong ETag (quotes kept), else a non-empty Last-Modified.
std::optional<std::string> range_validator(const TransportResponse& response);

// Whether a partial answer names another file than `validator` (from `range_validator`) stands
// for: a different strong ETag for an ETag, a different Last-Modified for a date. A server that
// ignores If-Range answers a changed file with its new validator, not with the whole file.
bool names_another_entity(const TransportResponse& response, std::string_view validator);

// In this order: the announced length against the bytes received, the expected size against the
// file's size, then the digest. Gives the failure text.
[[nodiscard]] std::expected<void, std::string> check(const TransferRequest& request,
                                                     std::optional<std::uint64_t> announced, std::uint64_t received,
                                                     std::uint64_t file_size, std::optional<ContentHasher> hasher);
[[nodiscard]] std::expected<void, std::string> verify_digest(const TransferRequest& request,
                                                             std::optional<ContentHasher> hasher);

// Feeds the first `length` bytes of the file (fewer when it is shorter) to the hasher.
[[nodiscard]] std::error_code hash_prefix(const std::filesystem::path& path, std::uint64_t length,
                                          ContentHasher& hasher);

// What a resumable part file already holds.
struct Kept {
  std::optional<std::uint64_t> total;
  std::vector<ByteRange> ranges;  // sorted, not overlapping

  // The start of the first gap, or 0 when there is none.
  std::uint64_t first_missing() const;
  bool empty() const { return ranges.empty(); }
  bool operator==(const Kept&) const = default;
};

}  // namespace tervane_transfer
