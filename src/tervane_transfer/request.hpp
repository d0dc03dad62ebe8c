#pragma once
// The plain records every part of the download engine passes around: what to fetch
// (`TransferRequest`), what it must look like (`ContentDigest`, expected size), how often to try
// (`RetryPolicy`), how it went (`TransferOutcome`, `TransferError`) and what a transfer reports
// while it runs (`TransferEvent`).
//
//   auto request = TransferRequest::create("client.jar", chain.candidates(url), layout.client_jar(id))
//                      .and_then([&](TransferRequest r) { return std::move(r).expect_sha1(sha1); });
//   if (!request) return request.error();
//   request->expected_size = size;

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tervane_transfer {

class TransferError;

// An expected SHA-1 or SHA-256 digest, held as lower-case hex.
struct ContentDigest {
  enum class Kind { Sha1, Sha256 };

  Kind kind = Kind::Sha1;
  std::string hex;

  // Accepts exactly 40 (SHA-1) or 64 (SHA-256) hex digits in either case; nothing is trimmed.
  [[nodiscard]] static std::expected<ContentDigest, TransferError> parse(std::string_view text, Kind kind);

  // "SHA-1" or "SHA-256".
  static std::string_view kind_name(Kind kind);
  std::string_view kind_name() const { return kind_name(kind); }

  bool operator==(const ContentDigest&) const = default;
};

struct RetryPolicy {
  std::uint64_t attempts = 5;  // attempts one source gets before the next source is tried
  std::chrono::nanoseconds initial_delay = std::chrono::milliseconds(200);
  std::chrono::nanoseconds maximum_delay = std::chrono::seconds(3);

  [[nodiscard]] static std::expected<RetryPolicy, TransferError> fixed(std::uint64_t attempts,
                                                                       std::chrono::nanoseconds initial_delay,
                                                                       std::chrono::nanoseconds maximum_delay);

  // Doubles from `initial_delay` for every attempt after the second, capped at `maximum_delay`;
  // attempts are counted from 1 and the first never waits.
  std::chrono::nanoseconds delay_before_attempt(std::uint64_t attempt) const;

  bool operator==(const RetryPolicy&) const = default;
};

// One file to download.
struct TransferRequest {
  std::string id;                    // names the transfer in events and errors; never blank
  std::vector<std::string> sources;  // tried in order; never empty, no duplicates
  std::filesystem::path destination;
  std::optional<std::uint64_t> expected_size;
  std::optional<ContentDigest> expected_digest;
  std::vector<std::filesystem::path> cache_candidates;  // local copies tried before any download
  RetryPolicy retry;
  bool reuse_existing = true;  // keep a destination that already passes the checks
  // Sources the caller vouches for as local (`file` URLs of a user's mirror or an import). Any
  // other source must be http or https: a URL read from a downloaded document never reaches
  // the local disk.
  std::vector<std::string> local_sources;

  // Drops blank sources and exact duplicates (keeping the first); checks id, sources and
  // destination in that order.
  [[nodiscard]] static std::expected<TransferRequest, TransferError> create(std::string id,
                                                                            std::vector<std::string> sources,
                                                                            std::filesystem::path destination);

  [[nodiscard]] std::expected<TransferRequest, TransferError> expect_sha1(std::string_view hex) const&;
  [[nodiscard]] std::expected<TransferRequest, TransferError> expect_sha1(std::string_view hex) &&;
  [[nodiscard]] std::expected<TransferRequest, TransferError> expect_sha256(std::string_view hex) const&;
  [[nodiscard]] std::expected<TransferRequest, TransferError> expect_sha256(std::string_view hex) &&;

  // Appends a cache candidate unless an equal path (ignoring doubled and trailing separators and
  // `.` components) is already listed.
  TransferRequest with_cache_candidate(std::filesystem::path candidate) &&;

  // Marks `url` (which must be one of `sources`) as a local source the caller vouches for.
  TransferRequest with_local_source(std::string url) &&;
  bool is_local_source(std::string_view url) const;

  bool operator==(const TransferRequest&) const = default;
};

// How a successful transfer obtained its file.
struct TransferOutcome {
  struct AlreadyPresent {
    bool operator==(const AlreadyPresent&) const = default;
  };
  struct FromCache {
    std::filesystem::path path;
    bool operator==(const FromCache&) const = default;
  };
  struct Downloaded {
    std::string source;
    std::uint64_t attempts = 1;  // 1 plus the failed attempts before the success, all sources together
    std::uint64_t bytes = 0;     // size of the published file
    bool operator==(const Downloaded&) const = default;
  };

  std::variant<AlreadyPresent, FromCache, Downloaded> value;

  bool operator==(const TransferOutcome&) const = default;
};

// One failed attempt on one source.
struct SourceFailure {
  std::string source;
  std::uint64_t attempt = 1;  // on that source, from 1
  std::string reason;
  bool retryable = false;

  bool operator==(const SourceFailure&) const = default;
};

class TransferError {
 public:
  enum class Kind { InvalidRequest, Cancelled, FileSystem, AllSourcesFailed };

  static TransferError invalid_request(std::string text);
  static TransferError cancelled();
  static TransferError file_system(std::string operation, std::filesystem::path path, std::string message);
  static TransferError all_sources_failed(std::string id, std::vector<SourceFailure> failures);

  Kind kind() const { return kind_; }
  // InvalidRequest: its text; FileSystem: the I/O error's text.
  const std::string& detail() const { return detail_; }
  const std::string& operation() const { return operation_; }               // FileSystem
  const std::filesystem::path& path() const { return path_; }               // FileSystem
  const std::string& id() const { return id_; }                             // AllSourcesFailed
  const std::vector<SourceFailure>& failures() const { return failures_; }  // AllSourcesFailed

  // The sentence a person reads.
  std::string message() const;

  bool operator==(const TransferError&) const = default;

 private:
  explicit TransferError(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::string detail_;
  std::string operation_;
  std::filesystem::path path_;
  std::string id_;
  std::vector<SourceFailure> failures_;
};

// What a transfer reports while it runs, in this order: Started; per attempt Attempt, Progress
// and Connections; Retrying or SourceSwitched after a failed attempt; finally Finished or Failed.
struct TransferEvent {
  struct Started {
    std::string id;
    std::filesystem::path destination;
    bool operator==(const Started&) const = default;
  };
  struct Attempt {
    std::string id;
    std::string source;
    std::uint64_t attempt = 1;
    bool operator==(const Attempt&) const = default;
  };
  struct Progress {
    std::string id;
    std::uint64_t received = 0;  // bytes of the file present so far
    std::optional<std::uint64_t> total;
    bool operator==(const Progress&) const = default;
  };
  struct Connections {
    std::string id;
    std::uint64_t count = 0;
    bool operator==(const Connections&) const = default;
  };
  struct Retrying {
    std::string id;
    std::string source;
    std::uint64_t attempt = 1;  // number of the coming attempt
    bool operator==(const Retrying&) const = default;
  };
  struct SourceSwitched {
    std::string id;
    std::string from;
    std::string reason;
    std::optional<std::string> to;
    bool operator==(const SourceSwitched&) const = default;
  };
  struct Finished {
    std::string id;
    TransferOutcome outcome;
    bool operator==(const Finished&) const = default;
  };
  struct Failed {
    std::string id;
    std::string message;
    bool operator==(const Failed&) const = default;
  };

  std::variant<Started, Attempt, Progress, Connections, Retrying, SourceSwitched, Finished, Failed> value;

  const std::string& id() const;
  bool operator==(const TransferEvent&) const = default;
};

// Drops entries that are blank after trimming white space and exact duplicates, keeping the
// first of each; the others stay untrimmed.
std::vector<std::string> distinct_sources(std::vector<std::string> sources);

}  // namespace tervane_transfer
