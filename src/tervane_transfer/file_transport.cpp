/*
 * Answers a GET for a file URL from the local disk through the same response type a network
 * transport gives. FileTransport::start turns away other methods and requests with a body, then
 * open_local checks the URL, inspects the path and opens the stream. Every outcome, refusals
 * included, is already decided when start returns, so it is wrapped as a ready PendingResponse.
 * The bytes are read later, one chunk for each poll of the FileBody that the response owns.
 */
#include "tervane_transfer/file_transport.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "tervane_transfer/detail/url.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_transfer {
namespace {

constexpr std::size_t chunk_size = 65536;

TransportError refused(std::string message) { return TransportError{std::move(message), false}; }

// End and Failed both set done_, so a read error is reported once and polls after it give End
// without touching the file.
class FileBody final : public BodySource {
 public:
  explicit FileBody(std::ifstream file) : file_(std::move(file)) {}

  BodyPoll poll() override {
    BodyPoll result;
    if (done_) {
      result.state = BodyPoll::State::End;
      return result;
    }
    // Takes the recycled buffer if there is one; the resize restores the full length, since a
    // buffer may be empty or cut to a short last chunk.
    result.chunk = std::move(spare_);
    result.chunk.resize(chunk_size);
    file_.read(reinterpret_cast<char*>(result.chunk.data()), static_cast<std::streamsize>(chunk_size));
    const auto got = static_cast<std::size_t>(file_.gcount());
    // Reaching the end of the file sets eofbit and failbit but not badbit, so a short read is
    // still delivered. A file of 70,000 bytes gives chunks of 65,536 and 4,464, then a poll that
    // reads nothing and ends the body.
    if (file_.bad()) {
      done_ = true;
      result.state = BodyPoll::State::Failed;
      result.error = refused(std::error_code(errno, std::generic_category()).message());
      return result;
    }
    if (got == 0) {
      done_ = true;
      result.state = BodyPoll::State::End;
      result.chunk.clear();
      return result;
    }
    result.chunk.resize(got);
    result.state = BodyPoll::State::Chunk;
    return result;
  }

  // Every poll answers at once, so there is nothing to wake.
  void set_waker(std::function<void()>) override {}
  void recycle(Bytes buffer) override { spare_ = std::move(buffer); }

 private:
  std::ifstream file_;
  Bytes spare_;
  bool done_ = false;
};

TransportResult open_local(std::string_view url) {
  // The path would end at the NUL.
  if (url.find('\0') != std::string_view::npos)
    return std::unexpected(refused("invalid URL: it holds a NUL character"));
  auto parsed = detail::parse_url(url);
  if (!parsed) {
    // curl's parser refuses a file URL with a foreign host outright.
    if (url_scheme(url) == "file") return std::unexpected(refused("invalid file URL"));
    return std::unexpected(refused(parsed.error()));
  }
  if (parsed->scheme != "file")
    return std::unexpected(refused(fmt::format("unsupported local source scheme: {}", parsed->scheme)));
  if ((parsed->host && *parsed->host != "localhost") || parsed->path.empty() || parsed->path.front() != '/') {
    return std::unexpected(refused("invalid file URL"));
  }
  const std::filesystem::path path(parsed->path);
  std::error_code code;
  const auto status = std::filesystem::status(path, code);
  if (code) return std::unexpected(refused(code.message()));
  // Opening a folder for reading can succeed on Linux and fail only at the first read, so it is
  // refused before a 200 is promised.
  if (std::filesystem::is_directory(status))
    return std::unexpected(refused(std::make_error_code(std::errc::is_a_directory).message()));
  const auto size = std::filesystem::file_size(path, code);
  if (code) return std::unexpected(refused(code.message()));
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(refused(std::error_code(errno, std::generic_category()).message()));

  TransportResponse response;
  response.status = 200;
  response.content_length = size;
  response.body = Body(std::make_unique<FileBody>(std::move(file)));
  return response;
}

PendingResponse no_requests() {
  return PendingResponse::ready(std::unexpected(refused("local sources answer only GET requests")));
}

}  // namespace

PendingResponse FileTransport::start(HttpRequest request) const {
  if (request.method != HttpMethod::Get || request.body) return no_requests();
  return PendingResponse::ready(open_local(request.url));
}

}  // namespace tervane_transfer
