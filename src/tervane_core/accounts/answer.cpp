#include "tervane_core/accounts/answer.hpp"

#include <utility>

#include <fmt/format.h>

#include "tervane_json/json.hpp"
#include "tervane_json/value.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::accounts {
namespace {

using tervane_transfer::CancellationToken;
using tervane_transfer::ExchangeError;
using tervane_transfer::HttpRequest;
using tervane_transfer::Transport;

constexpr std::size_t excerpt_characters = 300;

bool secret_key(std::string_view key) {
  auto lower = tervane_text::ascii_lower(key);
  for (std::string_view word : {"token", "password", "code", "ticket", "secret"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// The name of a member as a JSON reader sees it, from its quoted text: escapes decoded, so that
// "\u0074oken" names a token too.
std::string member_name(std::string_view quoted) {
  const auto raw = quoted.substr(1, quoted.size() - 2);
  if (raw.find('\\') == std::string_view::npos) return std::string(raw);
  const auto decoded = tervane_json::parse(quoted);
  const auto text = decoded ? decoded->ref().as_string() : std::nullopt;
  return text ? std::string(*text) : std::string(raw);
}

// Index just past the JSON string starting at `open` (a quote), or npos when unterminated.
std::size_t string_end(std::string_view text, std::size_t open) {
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  return at;
}

std::string mask_secrets(std::string_view text, int depth);

// A string that is not a member name, as shown: a server that echoes a request quotes it as
// escaped JSON text, so the secrets inside are masked too, and the string written again.
std::string masked_string(std::string_view quoted, int depth) {
  constexpr int deepest = 4;
  if (depth >= deepest || quoted.find('\\') == std::string_view::npos) return std::string(quoted);
  const auto decoded = tervane_json::parse(quoted);
  const auto inner = decoded ? decoded->ref().as_string() : std::nullopt;
  if (!inner) return std::string(quoted);
  const auto masked = mask_secrets(*inner, depth + 1);
  if (masked == *inner) return std::string(quoted);
  return tervane_json::write_compact(masked).value_or("\"***\"");
}

// Appends the array or object starting at `open` with every string in it that is not a member
// name masked; gives the index just past its end.
std::size_t mask_container(std::string_view text, std::size_t open, std::string& out) {
  std::size_t nesting = 0;
  std::size_t at = open;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      const auto close = string_end(text, at);
      if (close == std::string_view::npos) {
        out += "\"***\"";
        return text.size();
      }
      const auto after = skip_blanks(text, close);
      if (after < text.size() && text[after] == ':') {
        out.append(text.substr(at, close - at));
      } else {
        out += "\"***\"";
      }
      at = close;
      continue;
    }
    out += c;
    ++at;
    if (c == '[' || c == '{') ++nesting;
    if ((c == ']' || c == '}') && --nesting == 0) break;
  }
  return at;
}

std::string mask_secrets(std::string_view text, int depth) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    auto open = text.find('"', at);
    if (open == std::string_view::npos) break;
    auto close = string_end(text, open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const auto quoted = text.substr(open, close - open);
    at = close;
    auto colon = skip_blanks(text, close);
    if (colon >= text.size() || text[colon] != ':') {
      out += masked_string(quoted, depth);
      continue;
    }
    out.append(quoted);
    auto value = skip_blanks(text, colon + 1);
    if (value >= text.size() || !secret_key(member_name(quoted))) continue;
    if (text[value] == '[' || text[value] == '{') {
      // A list of tokens, or a token kept in an object.
      out.append(text.substr(close, value - close));
      at = mask_container(text, value, out);
      continue;
    }
    if (text[value] != '"') continue;
    auto value_end = string_end(text, value);
    out.append(text.substr(close, value - close));
    out += "\"***\"";
    // An unterminated value is masked to the end.
    at = value_end == std::string_view::npos ? text.size() : value_end;
  }
  out.append(text.substr(std::min(at, text.size())));
  return out;
}

}  // namespace

std::expected<Answer, SendError> send_capped(const Transport& transport, HttpRequest request, Secrets secrets,
                                             const CancellationToken* cancel, tervane_transfer::Deadline deadline) {
  auto reply =
      tervane_transfer::exchange(transport, std::move(request), deadline,
                                 {.body_limit = answer_limit,
                                  .cancel = cancel,
                                  .redirects = secrets == Secrets::None ? tervane_transfer::Redirects::Follow
                                                                        : tervane_transfer::Redirects::SameOrigin});
  if (!reply) {
    switch (reply.error().kind) {
      case ExchangeError::Kind::Unreachable:
        return std::unexpected(SendError{SendError::Kind::Unreachable, std::move(reply.error().text)});
      case ExchangeError::Kind::TooLarge: return std::unexpected(SendError{SendError::Kind::TooLarge, {}});
      case ExchangeError::Kind::TimedOut: return std::unexpected(SendError{SendError::Kind::TimedOut, {}});
      case ExchangeError::Kind::Cancelled: return std::unexpected(SendError{SendError::Kind::Cancelled, {}});
      case ExchangeError::Kind::RedirectedAway:
        // The origin comes from the answer's location header, bytes the server chose: error texts
        // are shown and stored as UTF-8.
        return std::unexpected(
            SendError{SendError::Kind::RedirectedAway, tervane_text::lossy_utf8(reply.error().text)});
    }
  }
  Answer answer;
  answer.status = reply->status;
  if (auto location = reply->header("x-authlib-injector-api-location")) answer.api_location = std::string(*location);
  if (auto location = reply->header("location")) answer.location = std::string(*location);
  answer.body = std::move(reply->body);
  return answer;
}

std::string no_answer_within(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 == 0) return fmt::format("the service did not answer within {} s", limit.count() / 1000);
  return fmt::format("the service did not answer within {} ms", limit.count());
}

std::string excerpt(std::string_view body) {
  auto text = mask_secrets(tervane_text::lossy_utf8(body), 0);
  std::size_t at = 0;
  for (std::size_t count = 0; count < excerpt_characters && at < text.size(); ++count) {
    char32_t ignored = 0;
    at += tervane_text::decode_at(text, at, ignored);
  }
  text.resize(at);
  return text;
}

std::string reader_message(std::string_view message) {
  std::string out;
  std::size_t at = 0;
  constexpr std::string_view marker = "string \"";
  while (at < message.size()) {
    auto found = message.find(marker, at);
    if (found == std::string_view::npos) break;
    auto close = string_end(message, found + marker.size() - 1);
    out.append(message.substr(at, found - at));
    out += "string";
    at = close == std::string_view::npos ? message.size() : close;
  }
  out.append(message.substr(std::min(at, message.size())));
  return out;
}

}  // namespace tervane_core::accounts
