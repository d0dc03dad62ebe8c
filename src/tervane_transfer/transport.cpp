/*
 * Carries the parts of requests and responses that do not depend on a particular transport. The
 * `Transport` helpers fill in an `HttpRequest` and pass it to the virtual `start`, whose
 * `PendingResponse` leads to a response and its `Body`. Both forward to a source object, and their
 * blocking calls are built from that source's `poll` and `set_waker` with a signal to sleep on. A
 * `Body` may have no source and then counts as ended, whereas a `PendingResponse` uses its source
 * unchecked and must be given one.
 */
#include "tervane_transfer/transport.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tervane_transfer/detail/signal.hpp"

namespace tervane_transfer {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// The sizes are compared first because `std::equal` reads as much of `b` as `a` is long.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 turns `A` (0x41) into `a` (0x61), so one range test covers both cases; bytes
  // from 0x80 up stay above `z`.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool valid_header(std::string_view name, std::string_view value) {
  // `all_of` is true for an empty range, so an empty name needs its own test.
  if (name.empty() ||
      !std::all_of(name.begin(), name.end(), [](char c) { return is_token_char(static_cast<unsigned char>(c)); })) {
    return false;
  }
  // The length 3 is spelled out because the literal would otherwise end at its NUL and that byte
  // would go unchecked.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

BodyPoll Body::poll() {
  if (!source_) return BodyPoll{BodyPoll::State::End, {}, {}};
  return source_->poll();
}

void Body::set_waker(std::function<void()> wake) {
  if (source_) source_->set_waker(std::move(wake));
}

void Body::recycle(Bytes buffer) {
  if (source_) source_->recycle(std::move(buffer));
}

std::optional<Bytes> Body::gather(Bytes buffer, std::size_t limit) {
  // Giving the buffer back tells the reader to go on with chunks, and its next `poll` reports the
  // end.
  if (!source_) return buffer;
  return source_->gather(std::move(buffer), limit);
}

bool Body::write_through(int descriptor, std::uint64_t position, std::uint64_t limit) {
  return source_ && source_->write_through(descriptor, position, limit);
}

// Installs its own waker for the wait and clears it on each way out, so a caller that also uses
// `poll` has to set its waker again afterwards.
std::optional<std::expected<Bytes, TransportError>> Body::next() {
  if (!source_) return std::nullopt;
  auto signal = std::make_shared<detail::Signal>();
  source_->set_waker(signal->waker());
  for (;;) {
    // The generation is read before polling, so a wake that comes between the poll and the wait is
    // newer than `seen` and is not slept through.
    const auto seen = signal->generation();
    auto item = source_->poll();
    switch (item.state) {
      case BodyPoll::State::Chunk: source_->set_waker(nullptr); return std::move(item.chunk);
      case BodyPoll::State::Failed: source_->set_waker(nullptr); return std::unexpected(std::move(item.error));
      case BodyPoll::State::End: source_->set_waker(nullptr); return std::nullopt;
      case BodyPoll::State::Pending: break;
    }
    signal->wait(seen);
  }
}

TransportResponse TransportResponse::with_headers(HeaderList list) && {
  for (auto& [name, value] : list) std::transform(name.begin(), name.end(), name.begin(), lower);
  headers = std::move(list);
  return std::move(*this);
}

std::optional<std::string_view> TransportResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // Names are compared without case even though `with_headers` lowers them, since `headers` is a
    // public field that can be filled directly.
    if (equal_ignoring_case(key, name)) return std::string_view(value);
  }
  return std::nullopt;
}

namespace {

class ReadySource final : public ResponseSource {
 public:
  explicit ReadySource(TransportResult result) : result_(std::move(result)) {}
  // The exchange hands the answer out once and leaves nothing for later polls. No waker is needed,
  // as the answer is there from the start.
  std::optional<TransportResult> poll() override { return std::exchange(result_, std::nullopt); }
  void set_waker(std::function<void()>) override {}

 private:
  std::optional<TransportResult> result_;
};

}  // namespace

PendingResponse PendingResponse::ready(TransportResult result) {
  return PendingResponse(std::make_unique<ReadySource>(std::move(result)));
}

std::optional<TransportResult> PendingResponse::poll() { return source_->poll(); }

void PendingResponse::set_waker(std::function<void()> wake) { source_->set_waker(std::move(wake)); }

// Works like `Body::next`, generation before poll included. A source gives its answer once, so
// this is to be called once, and not after `poll` has already taken the answer.
TransportResult PendingResponse::wait() {
  auto signal = std::make_shared<detail::Signal>();
  source_->set_waker(signal->waker());
  for (;;) {
    const auto seen = signal->generation();
    if (auto result = source_->poll()) {
      source_->set_waker(nullptr);
      return std::move(*result);
    }
    signal->wait(seen);
  }
}

PendingResponse Transport::get(std::string_view url) const {
  return start(HttpRequest{HttpMethod::Get, std::string(url), {}, std::nullopt});
}

std::string range_header(std::uint64_t start, std::optional<std::uint64_t> end) {
  if (!end) return fmt::format("bytes={}-", start);
  // `end` is exclusive but the header names the last byte, so [0, 100) becomes `bytes=0-99`. The
  // test for zero keeps the unsigned subtraction from wrapping around.
  return fmt::format("bytes={}-{}", start, *end > 0 ? *end - 1 : 0);
}

PendingResponse Transport::get_range(std::string_view url, std::uint64_t start_at, std::optional<std::uint64_t> end,
                                     std::optional<std::string> validator) const {
  HttpRequest request{HttpMethod::Get, std::string(url), {{"range", range_header(start_at, end)}}, std::nullopt};
  // With If-Range a server sends the range if the validator still matches and the whole file
  // otherwise, so the caller has to look at the status before using the bytes.
  if (validator) request.headers.emplace_back("if-range", std::move(*validator));
  return start(std::move(request));
}

PendingResponse Transport::send_no_redirect(HttpRequest request) const {
  // Overrides whatever the caller put in the request, as `send` does the other way round.
  request.follow_redirects = false;
  return start(std::move(request));
}

PendingResponse Transport::send(HttpRequest request) const {
  request.follow_redirects = true;
  return start(std::move(request));
}

PendingResponse Transport::post_json(std::string_view url, Bytes json) const {
  return start(
      HttpRequest{HttpMethod::Post, std::string(url), {{"content-type", "application/json"}}, std::move(json)});
}

}  // namespace tervane_transfer
