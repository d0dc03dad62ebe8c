/*
 * Turns a web address into picture bytes with a blocking GET on a transport the client owns.
 * create makes the client only once its transport exists, so send can use it unchecked. send
 * returns a reply of whatever status; get builds on it and turns statuses outside 2xx into errors.
 */
#include "tervane_app/images.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tervane_transfer/exchange.hpp"
#include "tervane_transfer/http_transport.hpp"
#include "tervane_transfer/url.hpp"

namespace tervane_app::images {

using tervane_ui::pictures::LoadError;

std::expected<std::shared_ptr<ImageClient>, std::string> ImageClient::create(Options options) {
  tervane_transfer::HttpTransportOptions transport_options{.ca_file = options.ca_file,
                                                           .user_agent = std::string(user_agent),
                                                           .thread_name = "tervane-images",
                                                           .addresses = options.addresses};
  // Every request has its own time limit, whose words the pictures show; the connection's
  // no-progress rule is not to cut in first with other words.
  transport_options.limits.no_progress =
      std::max(transport_options.limits.no_progress, options.limit + std::chrono::milliseconds(1000));
  // With the default limit of 30 s, no_progress is now at least 31 s; a longer value already set
  // in the transport's limits is kept.
  auto transport = tervane_transfer::HttpTransport::create(std::move(transport_options));
  if (!transport) return std::unexpected(transport.error().message);
  // The constructor is private, so std::make_shared can't reach it.
  return std::shared_ptr<ImageClient>(
      new ImageClient(std::make_unique<tervane_transfer::HttpTransport>(std::move(*transport)), std::move(options)));
}

ImageClient::ImageClient(std::unique_ptr<tervane_transfer::HttpTransport> transport, Options options)
    : transport_(std::move(transport)), options_(std::move(options)) {}

// Defined here because the header only declares HttpTransport, and unique_ptr needs the complete
// type to delete it.
ImageClient::~ImageClient() = default;

std::expected<Response, std::string> ImageClient::send(std::string_view address) const {
  auto url = tervane_transfer::parse_url(address);
  if (!url) return std::unexpected(fmt::format("image request failed: {}", url.error()));
  if (url->scheme != "http" && url->scheme != "https") {
    return std::unexpected(std::string("image request failed: only http and https addresses are fetched"));
  }
  if (url->host.empty()) return std::unexpected(std::string("image request failed: the address names no host"));
  // The limit becomes one deadline on the steady clock, so redirects and the body share it rather
  // than each getting a fresh 30 s.
  tervane_transfer::HttpRequest request;
  request.method = tervane_transfer::HttpMethod::Get;
  request.url = url->text;
  // The transport follows redirects over http and https only, ten at most.
  auto reply =
      tervane_transfer::exchange(*transport_, std::move(request), std::chrono::steady_clock::now() + options_.limit,
                                 {.body_limit = body_limit, .redirects = tervane_transfer::Redirects::Follow});
  if (!reply) return std::unexpected(fmt::format("image request failed: {}", reply.error().message()));
  return Response{reply->status, std::vector<std::uint8_t>(reply->body.begin(), reply->body.end())};
}

std::expected<std::vector<std::uint8_t>, LoadError> ImageClient::get(const std::string& address) {
  auto response = send(address);
  if (!response) return std::unexpected(LoadError{LoadError::Kind::Io, std::move(response.error())});
  if (response->status < 200 || response->status > 299) {
    // Only a view of the response's bytes, so it must be used up before the response goes. A 404
    // gives "404 from <address>: " and the text status_text makes of the body.
    std::string_view body(reinterpret_cast<const char*>(response->body.data()), response->body.size());
    return std::unexpected(
        LoadError{LoadError::Kind::BadStatus,
                  fmt::format("{} from {}: {}", response->status, address, tervane_ui::pictures::status_text(body))});
  }
  // Moved out, since the body may be as large as 32 MiB.
  return std::move(response->body);
}

}  // namespace tervane_app::images
