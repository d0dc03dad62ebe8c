#pragma once
// The one way the engine and the core reach servers and local `file` sources. A transport turns
// a request into a `PendingResponse`; once it is ready it holds a `TransportResponse` (status,
// headers, announced length, final URL) whose body streams in chunks. Any status the server
// sends, 404 and 500 included, is a response; only the absence of an answer, or a body broken
// off, is a `TransportError`.
//
// Everything can be waited for in two ways: `wait()` / `next()` block, while `poll()` together
// with `set_waker` lets a caller wait on several things at once (its cancellation token, a
// clock) and react within milliseconds. Dropping a pending response or a body ends its request.
//
//   auto response = transport.get(url).wait();
//   if (!response) return response.error().message;
//   while (auto item = response->body.next()) {
//     if (!*item) return item->error().message;   // broken body
//     file.write(**item);
//   }

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tervane_transfer {

using Bytes = std::vector<std::uint8_t>;
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct TransportError {
  std::string message;  // with its causes joined in
  bool retryable = false;

  bool operator==(const TransportError&) const = default;
};

// What a non-blocking look at a body gives.
struct BodyPoll {
  enum class State { Pending, Chunk, Failed, End };
  State state = State::Pending;
  Bytes chunk;           // State::Chunk
  TransportError error;  // State::Failed
  // Bytes of a gathered body in the reader's buffer so far (see `Body::gather`).
  std::size_t gathered = 0;
  // Bytes of a body written through into the reader's file so far (see `Body::write_through`),
  // and, for a failure, the file's refusal when it was the file that failed.
  std::uint64_t written = 0;
  std::error_code write_error{};
};

// Implemented by transports; a body is read by one thread at a time.
class BodySource {
 public:
  virtual ~BodySource() = default;
  virtual BodyPoll poll() = 0;
  // `wake` is called, from any thread, whenever `poll` may give something new.
  virtual void set_waker(std::function<void()> wake) = 0;
  // Takes back a chunk's buffer the reader is done with, to fill it again.
  virtual void recycle(Bytes) {}
  // See `Body::gather`; a source that cannot gives its buffer back untouched.
  virtual std::optional<Bytes> gather(Bytes buffer, std::size_t) { return buffer; }
  // See `Body::write_through`; false from a source that cannot.
  virtual bool write_through(int, std::uint64_t, std::uint64_t) { return false; }
};

class Body {
 public:
  Body() = default;
  explicit Body(std::unique_ptr<BodySource> source) : source_(std::move(source)) {}

  // An empty body ends at once.
  BodyPoll poll();
  void set_waker(std::function<void()> wake);
  // Hands a chunk's buffer back once its bytes are used, so the next chunk needs no allocation.
  void recycle(Bytes buffer);
  // Asks for the rest of the body appended to `buffer` where it arrives, rather than in chunks
  // the reader copies again: `poll` then gives the whole buffer as one chunk once the body ends,
  // or as soon as it holds more than `limit` bytes (the rest is not read); until then it tells
  // how many bytes the buffer holds, and the waker is called as they grow. Nothing once the
  // source took the buffer; the buffer itself back when the source cannot do it, and the reader
  // takes chunks as before.
  std::optional<Bytes> gather(Bytes buffer, std::size_t limit);
  // Asks for the rest of the body to be written into the file `descriptor` from `position` on
  // by the transport itself as it arrives, straight from where it was received, rather than
  // handed over in chunks: `poll` then gives no chunks, only the bytes written so far, until the
  // body ends or fails (a failed write fails the body with `write_error`). Writing stops once
  // more than `limit` bytes were written. The descriptor must stay open while the body lives;
  // once the body is dropped nothing more is written. False, with nothing changed, when the
  // source cannot; the reader takes chunks as before.
  bool write_through(int descriptor, std::uint64_t position, std::uint64_t limit);
  // Blocks for the next chunk; nothing at the end of the body.
  std::optional<std::expected<Bytes, TransportError>> next();

 private:
  std::unique_ptr<BodySource> source_;
};

struct TransportResponse {
  std::uint16_t status = 200;
  HeaderList headers;  // names in lower case, one pair per value, in arrival order
  std::optional<std::uint64_t> content_length;
  std::optional<std::string> url;  // where the answer finally came from; absent for a local file
  Body body;

  // The same response with its headers replaced, every name lower-cased.
  TransportResponse with_headers(HeaderList list) &&;
  // The first value whose name equals `name` ignoring ASCII case.
  std::optional<std::string_view> header(std::string_view name) const;
  Body into_body() && { return std::move(body); }
};

using TransportResult = std::expected<TransportResponse, TransportError>;

class ResponseSource {
 public:
  virtual ~ResponseSource() = default;
  // The answer once it is there (given once), nothing before.
  virtual std::optional<TransportResult> poll() = 0;
  virtual void set_waker(std::function<void()> wake) = 0;
};

class PendingResponse {
 public:
  explicit PendingResponse(std::unique_ptr<ResponseSource> source) : source_(std::move(source)) {}
  // Already answered, or already failed.
  static PendingResponse ready(TransportResult result);

  std::optional<TransportResult> poll();
  void set_waker(std::function<void()> wake);
  TransportResult wait();

 private:
  std::unique_ptr<ResponseSource> source_;
};

enum class HttpMethod { Get, Post, Put, Delete };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HeaderList headers;  // sent in list order; a repeated name is sent repeatedly
  std::optional<Bytes> body;
  // False gives the first answer, a redirect included.
  bool follow_redirects = true;
  // Numeric IPv4 or IPv6 addresses that every connection of the request goes to, in place of
  // resolving the host once more: a caller that checked where a host leads connects where it
  // checked, whatever the host's DNS answers by then. The Host header and the TLS name stay the
  // URL's. Empty: the host is resolved as usual. Transports without connections ignore it.
  std::vector<std::string> pinned_addresses{};
};

// A transport implements `start`; the helpers around it only build requests.
class Transport {
 public:
  virtual ~Transport() = default;

  virtual PendingResponse start(HttpRequest request) const = 0;

  PendingResponse get(std::string_view url) const;
  // The bytes [start, end), or from `start` to the end; conditional on `validator` (If-Range).
  PendingResponse get_range(std::string_view url, std::uint64_t start, std::optional<std::uint64_t> end,
                            std::optional<std::string> validator) const;
  PendingResponse send_no_redirect(HttpRequest request) const;
  PendingResponse send(HttpRequest request) const;
  PendingResponse post_json(std::string_view url, Bytes json) const;
};

// "bytes={start}-{last}" for [start, end), or "bytes={start}-".
std::string range_header(std::uint64_t start, std::optional<std::uint64_t> end);

// Whether `name` is an HTTP token and `value` holds no CR, LF or NUL; headers that fail this
// are refused before anything is sent.
bool valid_header(std::string_view name, std::string_view value);

}  // namespace tervane_transfer
