// Talking to sign-in services: one request, its whole answer capped at 1 MiB, and texts about
// answers that never carry a secret.
//
// A request that carries a password or a token is sent without the transport's own redirect
// handling: a redirect is followed by hand only within the request's origin (same scheme, host
// and port), so a secret never travels to another server or falls back to plain http.
//
//   auto answer = send_capped(transport, request, Secrets::Carried, nullptr);
//   if (!answer) ...                      // unreachable, too large, redirected elsewhere
//   excerpt(answer->body);                // first 300 characters, token values masked
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_transfer/cancel.hpp"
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
  };
  Kind kind;
  std::string text;
};

enum class Secrets : std::uint8_t { None, Carried };

// Sends `request` and reads its whole answer, whatever the status. With `cancel`, a
// cancellation abandons the request at once.
std::expected<Answer, SendError> send_capped(const tervane_transfer::Transport& transport,
                                             tervane_transfer::HttpRequest request, Secrets secrets,
                                             const tervane_transfer::CancellationToken* cancel);

// The first 300 characters of a body (invalid UTF-8 replaced), with the values of JSON members
// that name tokens, codes, tickets or passwords replaced by "***".
std::string excerpt(std::string_view body);

// A JSON reader's message without the string values it quotes ("invalid type: string, ...").
std::string reader_message(std::string_view message);

// "scheme://host[:port]" of an absolute http(s) address, or nothing.
std::optional<std::string> origin_of(std::string_view url);

// The lower-case host of an absolute address, or nothing.
std::optional<std::string> host_of(std::string_view url);

// An absolute http or https address with a host, parsed and serialised: scheme and host lower
// case, default port dropped, dot segments resolved, "/" for an empty path; nothing otherwise.
std::optional<std::string> normalize_http_url(std::string_view candidate);

// `reference` resolved against the absolute `base`, serialised; nothing when either fails.
std::optional<std::string> resolve_url(std::string_view base, std::string_view reference);

}  // namespace tervane_core::accounts
