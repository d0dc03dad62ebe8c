#pragma once
// One request and its whole answer in memory: the way the core talks to sign-in services, the
// game maker's profile services, translation services and plug-in peers. Every exchange has a
// deadline (a peer that accepts the connection and then stalls costs at most that long), a cap
// on the body, an optional cancellation token that ends it at once, and a redirect policy.
//
//   auto reply = exchange(transport, request, Clock::now() + 10s,
//                         {.body_limit = 1 << 20, .cancel = &token, .redirects = Redirects::SameOrigin});
//   if (!reply) return reply.error().message();   // unreachable, too large, too slow, cancelled
//   if (reply->status == 200) use(reply->body);
//
// Any status is a reply; only a missing or broken answer is an error. The calling thread blocks;
// the request is dropped (and so ended) whenever the exchange gives up.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_transfer {

enum class Redirects : std::uint8_t {
  // The transport follows them (http and https only, at most 10).
  Follow,
  // Followed here, only within the request's origin (scheme, host and port): a request that
  // carries a password or a token never travels to another server or falls back to plain http.
  // A redirect elsewhere is `RedirectedAway`.
  SameOrigin,
  // Not followed: the redirect is the reply.
  Keep,
};

struct ExchangeOptions {
  // The most body bytes read; more is `TooLarge`.
  std::size_t body_limit = std::size_t{1} << 20;
  const CancellationToken* cancel = nullptr;
  Redirects redirects = Redirects::Follow;
  // Whether the body of an answer outside 2xx is read too (capped the same way); when not, the
  // reply carries its status and headers only.
  bool error_bodies = true;
};

struct Reply {
  std::uint16_t status = 0;
  HeaderList headers;  // names in lower case
  // Where the answer came from (after redirects), when the transport says.
  std::optional<std::string> url;
  std::string body;

  // The first value of `name`, ignoring ASCII case.
  std::optional<std::string_view> header(std::string_view name) const;
};

struct ExchangeError {
  enum class Kind : std::uint8_t {
    // No answer, or its body broke off; `text` is the transport's.
    Unreachable,
    // The body passed `body_limit`.
    TooLarge,
    // The deadline passed first.
    TimedOut,
    // The cancellation token fired first.
    Cancelled,
    // `SameOrigin` and a redirect to another origin; `text` names that origin.
    RedirectedAway,
  };
  Kind kind = Kind::Unreachable;
  std::string text;

  // The sentence a person reads.
  std::string message() const;
};

using Deadline = std::chrono::steady_clock::time_point;

inline constexpr int same_origin_redirect_limit = 5;

[[nodiscard]] std::expected<Reply, ExchangeError> exchange(const Transport& transport, HttpRequest request,
                                                           Deadline deadline, const ExchangeOptions& options = {});

}  // namespace tervane_transfer
