/*
 * Runs a blocking HTTP exchange on top of a transport that is polled. `exchange` applies the
 * redirect policy and calls `once` for each request it sends; `once` starts the transport, then
 * alternates between polling and sleeping, first for the head of the answer and then for its body.
 * The callbacks of the transport, the body and the token only set a flag in a shared `Wakeup`, so
 * the calling thread does the real work. The deadline is one absolute time, so redirect hops share
 * it instead of each getting a fresh one.
 */
#include "tervane_transfer/exchange.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_transfer/url.hpp"

namespace tervane_transfer {
namespace {

using Clock = std::chrono::steady_clock;

// Wakes the exchanging thread whenever the transport or the token has news.
struct Wakeup {
  std::mutex mutex;
  std::condition_variable changed;
  // Remembers a wake that arrives between a poll and the next wait; a bare notification would be
  // lost there.
  bool pending = false;  // guarded by mutex

  void wake() {
    {
      std::lock_guard lock(mutex);
      pending = true;
    }
    changed.notify_one();
  }
  // Returns after a wake or at the deadline without saying which, so callers poll again and look
  // at the clock themselves. Several wakes may merge into one, which is enough because one fresh
  // poll follows.
  void wait_until(Deadline deadline) {
    std::unique_lock lock(mutex);
    changed.wait_until(lock, deadline, [&] { return pending; });
    pending = false;
  }
};

ExchangeError failure(ExchangeError::Kind kind, std::string text = {}) { return ExchangeError{kind, std::move(text)}; }

bool cancelled(const ExchangeOptions& options) { return options.cancel != nullptr && options.cancel->is_cancelled(); }

// The one request, without redirects of its own beyond what `request.follow_redirects` asks.
std::expected<Reply, ExchangeError> once(const Transport& transport, HttpRequest request, Deadline deadline,
                                         const ExchangeOptions& options) {
  // Shared with the callbacks, so one that fires late still finds a live object after this
  // function has returned.
  auto wakeup = std::make_shared<Wakeup>();
  std::optional<tervane_runtime::Subscription> watch;
  if (options.cancel != nullptr) watch.emplace(options.cancel->on_change([wakeup] { wakeup->wake(); }));

  auto pending = transport.start(std::move(request));
  pending.set_waker([wakeup] { wakeup->wake(); });
  std::optional<TransportResult> result;
  for (;;) {
    // Checked before the poll, so a cancelled token wins even over an answer that is ready.
    if (cancelled(options)) return std::unexpected(failure(ExchangeError::Kind::Cancelled));
    result = pending.poll();
    if (result) break;
    // Checked after the poll, so an answer that is ready right at the deadline still counts.
    if (Clock::now() >= deadline) return std::unexpected(failure(ExchangeError::Kind::TimedOut));
    wakeup->wait_until(deadline);
  }
  if (!*result) return std::unexpected(failure(ExchangeError::Kind::Unreachable, result->error().message));

  TransportResponse& response = **result;
  Reply reply;
  reply.status = response.status;
  reply.url = response.url;
  const bool read_body = options.error_bodies || (reply.status >= 200 && reply.status <= 299);
  // Refuses an announced oversize before reading any of it. A body that will not be read is not
  // measured.
  if (read_body && response.content_length && *response.content_length > options.body_limit) {
    return std::unexpected(failure(ExchangeError::Kind::TooLarge));
  }
  reply.headers = std::move(response.headers);
  if (!read_body) return reply;

  Body body = std::move(response).into_body();
  body.set_waker([wakeup] { wakeup->wake(); });
  for (;;) {
    if (cancelled(options)) return std::unexpected(failure(ExchangeError::Kind::Cancelled));
    BodyPoll poll = body.poll();
    switch (poll.state) {
      case BodyPoll::State::Pending:
        if (Clock::now() >= deadline) return std::unexpected(failure(ExchangeError::Kind::TimedOut));
        wakeup->wait_until(deadline);
        break;
      case BodyPoll::State::Failed:
        return std::unexpected(failure(ExchangeError::Kind::Unreachable, std::move(poll.error.message)));
      case BodyPoll::State::End: return reply;
      case BodyPoll::State::Chunk:
        // The body never exceeds the limit, so the subtraction cannot wrap. With a limit of 1024
        // and 1000 bytes held, a chunk of 24 fits and one of 25 is refused.
        if (poll.chunk.size() > options.body_limit - reply.body.size()) {
          return std::unexpected(failure(ExchangeError::Kind::TooLarge));
        }
        reply.body.append(reinterpret_cast<const char*>(poll.chunk.data()), poll.chunk.size());
        body.recycle(std::move(poll.chunk));
        break;
    }
  }
}

// Takes in 304 too; without a Location header, `exchange` hands such an answer back as the reply.
bool is_redirect(std::uint16_t status) { return status >= 300 && status <= 399; }

}  // namespace

std::optional<std::string_view> Reply::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (tervane_text::equals_ignoring_ascii_case(key, name)) return value;
  }
  return std::nullopt;
}

std::string ExchangeError::message() const {
  switch (kind) {
    case Kind::Unreachable: return text.empty() ? "the server could not be reached" : text;
    case Kind::TooLarge: return "the answer is too large";
    case Kind::TimedOut: return "the server did not answer in time";
    case Kind::Cancelled: return "the request was cancelled";
    case Kind::RedirectedAway: return "the server sent the request on to " + text;
  }
  return text;
}

std::expected<Reply, ExchangeError> exchange(const Transport& transport, HttpRequest request, Deadline deadline,
                                             const ExchangeOptions& options) {
  if (options.redirects != Redirects::SameOrigin) {
    request.follow_redirects = options.redirects == Redirects::Follow;
    return once(transport, std::move(request), deadline, options);
  }
  const auto origin = origin_of(request.url);
  if (!origin) return std::unexpected(failure(ExchangeError::Kind::Unreachable, "the address is not an http address"));
  request.follow_redirects = false;
  for (int hop = 0;; ++hop) {
    // Passes a copy, because the next hop sends the same request again with only its url changed.
    auto reply = once(transport, request, deadline, options);
    if (!reply || !is_redirect(reply->status)) return reply;
    const auto location = reply->header("location");
    if (!location) return reply;
    // A relative location is resolved against the current hop's url, while the origin is compared
    // with that of the first request.
    auto target = resolve_url(request.url, *location);
    auto target_origin = target ? origin_of(target->text) : std::nullopt;
    if (!target_origin || *target_origin != *origin) {
      return std::unexpected(
          failure(ExchangeError::Kind::RedirectedAway, target_origin.value_or("an unusable address")));
    }
    // Hops count from 0, so with a limit of 5 at most six requests go out, and a redirect
    // answering the sixth is returned as the reply.
    if (hop == same_origin_redirect_limit) return reply;
    request.url = std::move(target->text);
  }
}

}  // namespace tervane_transfer
