// FetchError: why a small document could not be fetched from any of its candidate addresses.
//
//   "no source to fetch from"
//   "operation was cancelled"
//   "every source failed; https://a/x.json: HTTP 503; https://b/x.json: HTTP 404"
//
// `answered` tells whether any source gave an HTTP answer (an error status, a body over the
// limit): callers tell "the service refused" apart from "the service could not be reached".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tervane_core::network {

class FetchError {
 public:
  enum class Kind : std::uint8_t { NoSource, AllFailed, Cancelled };

  // One candidate, the text of its last error and, when it was an HTTP answer outside 2xx, its
  // status.
  struct Failure {
    std::string source;
    std::string message;
    std::optional<std::uint16_t> status{};
    bool operator==(const Failure&) const = default;
  };

  static FetchError no_source() { return FetchError(Kind::NoSource, {}, false); }
  static FetchError cancelled() { return FetchError(Kind::Cancelled, {}, false); }
  // `failures` in the order the candidates were tried.
  static FetchError all_failed(std::vector<Failure> failures, bool answered) {
    return FetchError(Kind::AllFailed, std::move(failures), answered);
  }

  Kind kind() const noexcept { return kind_; }
  const std::vector<Failure>& failures() const noexcept { return failures_; }
  bool answered() const noexcept { return answered_; }

  std::string message() const;

  bool operator==(const FetchError&) const = default;

 private:
  FetchError(Kind kind, std::vector<Failure> failures, bool answered)
      : kind_(kind), failures_(std::move(failures)), answered_(answered) {}

  Kind kind_;
  std::vector<Failure> failures_;
  bool answered_;
};

}  // namespace tervane_core::network
