#include "tervane_core/accounts/answer.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::accounts {
namespace {

using tervane_transfer::BodyPoll;
using tervane_transfer::CancellationToken;
using tervane_transfer::HttpRequest;
using tervane_transfer::Transport;

constexpr int redirect_limit = 5;
constexpr std::size_t excerpt_characters = 300;

// Wakes one waiting thread whenever the transport or the cancellation token has news.
struct Wakeup {
  std::mutex mutex;
  std::condition_variable changed;
  bool pending = false;

  void wake() {
    {
      std::lock_guard lock(mutex);
      pending = true;
    }
    changed.notify_one();
  }
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return pending; });
    pending = false;
  }
};

bool cancelled(const CancellationToken* cancel) { return cancel != nullptr && cancel->is_cancelled(); }

std::expected<Answer, SendError> exchange(const Transport& transport, HttpRequest request,
                                          const CancellationToken* cancel) {
  auto wakeup = std::make_shared<Wakeup>();
  std::optional<tervane_runtime::Subscription> watch;
  if (cancel != nullptr) watch.emplace(cancel->on_change([wakeup] { wakeup->wake(); }));

  auto pending = transport.start(std::move(request));
  pending.set_waker([wakeup] { wakeup->wake(); });
  std::optional<tervane_transfer::TransportResult> result;
  for (;;) {
    if (cancelled(cancel)) return std::unexpected(SendError{SendError::Kind::Cancelled, {}});
    result = pending.poll();
    if (result) break;
    wakeup->wait();
  }
  if (!*result) return std::unexpected(SendError{SendError::Kind::Unreachable, result->error().message});

  Answer answer;
  answer.status = (*result)->status;
  if (auto location = (*result)->header("x-authlib-injector-api-location"))
    answer.api_location = std::string(*location);
  if (auto location = (*result)->header("location")) answer.location = std::string(*location);
  auto body = std::move(**result).into_body();
  body.set_waker([wakeup] { wakeup->wake(); });
  for (;;) {
    if (cancelled(cancel)) return std::unexpected(SendError{SendError::Kind::Cancelled, {}});
    BodyPoll poll = body.poll();
    switch (poll.state) {
      case BodyPoll::State::Pending: wakeup->wait(); break;
      case BodyPoll::State::Failed: return std::unexpected(SendError{SendError::Kind::Unreachable, poll.error.message});
      case BodyPoll::State::End: return answer;
      case BodyPoll::State::Chunk:
        answer.body.append(reinterpret_cast<const char*>(poll.chunk.data()), poll.chunk.size());
        body.recycle(std::move(poll.chunk));
        if (answer.body.size() > answer_limit) return std::unexpected(SendError{SendError::Kind::TooLarge, {}});
        break;
    }
  }
}

struct CurlUrl {
  CURLU* handle = curl_url();
  ~CurlUrl() { curl_url_cleanup(handle); }
  std::optional<std::string> get(CURLUPart part, unsigned flags = 0) const {
    char* value = nullptr;
    if (curl_url_get(handle, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
    std::string out(value);
    curl_free(value);
    return out;
  }
};

bool secret_key(std::string_view key) {
  auto lower = tervane_text::ascii_lower(key);
  for (std::string_view word : {"token", "password", "code", "ticket", "secret"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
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

std::string mask_secrets(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    auto open = text.find('"', at);
    if (open == std::string_view::npos) break;
    auto close = string_end(text, open);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, close - at));
    at = close;
    auto colon = skip_blanks(text, close);
    if (colon >= text.size() || text[colon] != ':') continue;
    auto value = skip_blanks(text, colon + 1);
    if (value >= text.size() || text[value] != '"' || !secret_key(text.substr(open + 1, close - open - 2))) continue;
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
                                             const CancellationToken* cancel) {
  if (secrets == Secrets::None) {
    request.follow_redirects = true;
    return exchange(transport, std::move(request), cancel);
  }
  const auto origin = origin_of(request.url);
  if (!origin) return std::unexpected(SendError{SendError::Kind::Unreachable, "the address is not an http address"});
  for (int hop = 0;; ++hop) {
    request.follow_redirects = false;
    auto answer = exchange(transport, request, cancel);
    if (!answer || answer->status < 300 || answer->status >= 400 || !answer->location) return answer;
    auto target = resolve_url(request.url, *answer->location);
    auto target_origin = target ? origin_of(*target) : std::nullopt;
    if (!target_origin || *target_origin != *origin) {
      return std::unexpected(SendError{SendError::Kind::RedirectedAway, target_origin.value_or("an unusable address")});
    }
    if (hop == redirect_limit) return answer;
    request.url = std::move(*target);
  }
}

std::string excerpt(std::string_view body) {
  auto text = mask_secrets(tervane_text::lossy_utf8(body));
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

std::optional<std::string> origin_of(std::string_view url) {
  CurlUrl parsed;
  const std::string text(url);
  if (curl_url_set(parsed.handle, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto scheme = parsed.get(CURLUPART_SCHEME);
  auto host = parsed.get(CURLUPART_HOST);
  if (!scheme || !host || (*scheme != "http" && *scheme != "https")) return std::nullopt;
  auto port = parsed.get(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  return *scheme + "://" + tervane_text::ascii_lower(*host) + ":" + port.value_or("");
}

std::optional<std::string> host_of(std::string_view url) {
  CurlUrl parsed;
  const std::string text(url);
  if (curl_url_set(parsed.handle, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto host = parsed.get(CURLUPART_HOST);
  if (!host) return std::nullopt;
  return tervane_text::ascii_lower(*host);
}

std::optional<std::string> normalize_http_url(std::string_view candidate) {
  CurlUrl parsed;
  const std::string text(candidate);
  if (curl_url_set(parsed.handle, CURLUPART_URL, text.c_str(), CURLU_URLENCODE | CURLU_NON_SUPPORT_SCHEME) !=
      CURLUE_OK) {
    return std::nullopt;
  }
  auto scheme = parsed.get(CURLUPART_SCHEME);
  auto host = parsed.get(CURLUPART_HOST);
  if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty()) return std::nullopt;
  const auto lower = tervane_text::ascii_lower(*host);
  if (curl_url_set(parsed.handle, CURLUPART_HOST, lower.c_str(), 0) != CURLUE_OK) return std::nullopt;
  return parsed.get(CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
}

std::optional<std::string> resolve_url(std::string_view base, std::string_view reference) {
  CurlUrl parsed;
  const std::string base_text(base);
  const std::string reference_text(reference);
  if (curl_url_set(parsed.handle, CURLUPART_URL, base_text.c_str(), 0) != CURLUE_OK) return std::nullopt;
  // Setting a URL on a handle that holds one resolves it as a reference against the old one.
  if (curl_url_set(parsed.handle, CURLUPART_URL, reference_text.c_str(), CURLU_URLENCODE) != CURLUE_OK) {
    return std::nullopt;
  }
  return parsed.get(CURLUPART_URL);
}

}  // namespace tervane_core::accounts
