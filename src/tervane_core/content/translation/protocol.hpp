// The remote exchanges of translation: one JSON POST with a deadline, a 4 MiB answer limit and
// up to three attempts (`request`); a batch of body pieces to the Microsoft Edge browser
// translation endpoint (`edge`); and ready-made Chinese project summaries from a summary
// service (`summaries`). Requests go straight to the transport: no download budget, no mirror.
//
//   Exchange exchange{transport, token};
//   exchange.endpoints = endpoints;          // origins are settings, tests point them at loopback
//   auto chinese = protocol::edge(exchange, {"Hello ", "world"});
//
// A cancelled token ends any exchange at once with `Disabled` (translation was switched off).
// Waits between attempts go through `Exchange::pause`, which tests replace.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/content/model.hpp"
#include "tervane_core/content/translation/translation_error.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_json {
class Value;
}

namespace tervane_core::content::translation {

inline constexpr std::uint64_t max_answer_bytes = 4'194'304;
inline constexpr int attempts = 3;
inline constexpr std::chrono::seconds longest_retry_wait{30};

// Where the exchanges go (origins without a final slash).
struct TranslationEndpoints {
  std::string edge;
  std::string mirror;  // summary provider "mcim"
  std::string site;    // summary provider "tervane"

  static TranslationEndpoints of(const Endpoints& endpoints) {
    return {endpoints.edge_translation, endpoints.content_mirror, endpoints.tervane_site};
  }
};

struct Exchange {
  Exchange(const tervane_transfer::Transport& transport, tervane_transfer::CancellationToken token);

  const tervane_transfer::Transport& transport;
  tervane_transfer::CancellationToken token;
  TranslationEndpoints endpoints = TranslationEndpoints::of(Endpoints{});
  // For one attempt: from sending to the end of the answer's body.
  std::chrono::nanoseconds deadline = std::chrono::seconds(20);
  // Waits before a retry; false when the token was cancelled meanwhile.
  std::function<bool(std::chrono::milliseconds)> pause;
  // One random byte of the backoff.
  std::function<std::uint8_t()> jitter;
  // Seconds since the Unix epoch, for Retry-After dates.
  std::function<std::int64_t()> now;
};

namespace protocol {

// The answer's JSON, or Network, Http(status), Protocol, TooLarge (Disabled when cancelled).
std::expected<tervane_json::Value, TranslationError> request(const Exchange& exchange, const std::string& url,
                                                             const tervane_json::Value& body);
// Seconds to wait: decimal seconds (an optional '+'), or an RFC 2822 date counted from `now`
// (0 once passed); none for anything else.
std::optional<std::uint64_t> retry_after(std::string_view value, std::int64_t now);
// 500 ms × 2^attempt plus `jitter` milliseconds.
std::chrono::milliseconds backoff(int attempt, std::uint8_t jitter);
// The translations of one batch, in order, keeping each text's surrounding white space.
std::expected<std::vector<std::string>, TranslationError> edge(const Exchange& exchange,
                                                               const std::vector<std::string>& texts);

struct SummaryAnswer {
  std::string original;
  std::string translated;
  bool operator==(const SummaryAnswer&) const = default;
};
// By project id; none when nothing usable came back (never an error).
std::optional<std::map<std::string, SummaryAnswer>> summaries(const Exchange& exchange, std::string_view base,
                                                              Catalog catalog, const std::vector<std::string>& ids);

}  // namespace protocol

}  // namespace tervane_core::content::translation
