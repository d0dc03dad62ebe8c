// Talking to sign-in services: one exchange with a deadline, its whole answer capped at 1 MiB,
// and texts about answers that never carry a secret.
//
// A request that carries a password or a token is sent without the transport's own redirect
// handling: a redirect is followed by hand only within the request's origin (same scheme, host
// and port), so a secret never travels to another server or falls back to plain http.
//
//   auto answer = send_capped(transport, request, Secrets::Carried, nullptr, Clock::now() + limit);
//   if (!answer) ...                      // unreachable, too large, too slow, redirected elsewhere
//   excerpt(answer->body);                // first 300 characters, token values masked
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/exchange.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_core::accounts {

inline constexpr std::size_t answer_limit = 1'048'576;

struct Answer {
  std::uint16_t status = 0;
  // The "x-authlib-injector-api-location" header, when sent.
  std::optional<std::string> api_location;
  // The "location" header of a redirect that was not followed.
  std::optional<std::string> location;
  std::string body;
};

struct SendError {
  enum class Kind : std::uint8_t {
    // No answer, or its body broke off; `text` is the transport's.
    Unreachable,
    // Above `answer_limit`.
    TooLarge,
    // A request carrying a secret was sent to another origin; `text` names that origin.
    RedirectedAway,
    // The cancellation token fired first.
    Cancelled,
    // The deadline passed first.
    TimedOut,
  };
  Kind kind;
  std::string text;
};

enum class Secrets : std::uint8_t { None, Carried };

// How long one request of a sign-in, refresh or profile exchange may take by default.
inline constexpr std::chrono::seconds request_limit{30};

// Sends `request` and reads its whole answer, whatever the status, giving up at `deadline`.
// With `cancel`, a cancellation abandons the request at once.
std::expected<Answer, SendError> send_capped(const tervane_transfer::Transport& transport,
                                             tervane_transfer::HttpRequest request, Secrets secrets,
                                             const tervane_transfer::CancellationToken* cancel,
                                             tervane_transfer::Deadline deadline);

// "the service did not answer within 30 s": the text of a `TimedOut` send.
std::string no_answer_within(std::chrono::milliseconds limit);

// The first 300 characters of a body (invalid UTF-8 replaced), with the values of JSON members
// that name tokens, codes, tickets or passwords replaced by "***".
std::string excerpt(std::string_view body);

// A JSON reader's message without the string values it quotes ("invalid type: string, ...").
std::string reader_message(std::string_view message);

}  // namespace tervane_core::accounts
