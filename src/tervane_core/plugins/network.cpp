/*
 * Carries out one plug-in HTTP request: it checks the address, host, sizes and headers, then tries
 * a list of candidate addresses one after another and follows redirects itself so that each hop
 * meets the host rules again. Network holds the transport and source chain behind a lock and
 * copies them into a NetworkContext, which works from that copy until its deadline. Callers enter
 * through request, since fetch repeats neither the manifest check of the first address nor the
 * size and header checks. Running out of time sets a shared flag that outlives the call.
 */
#include "tervane_core/plugins/network.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include <arpa/inet.h>

#include "tervane_transfer/exchange.hpp"

namespace tervane_core::plugins::network {

using tervane_plugin_api::plugin::Bytes;
using tervane_plugin_api::plugin::Permission;
using tervane_plugin_api::plugin::PluginError;
using tervane_transfer::HeaderList;

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char above 0x7F can be.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool loopback(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr address{};
  if (::inet_pton(AF_INET, std::string(host).c_str(), &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

bool allowed_host(const Manifest& manifest, std::string_view host) {
  for (const auto& permission : manifest.permissions) {
    if (const auto* network = std::get_if<Permission::Network>(&permission.value)) {
      // Whole-string comparison: listing "example.org" does not admit "api.example.org". Scheme
      // and port play no part.
      if (std::ranges::find(network->hosts, host) != network->hosts.end()) return true;
    }
  }
  return false;
}

// Names a plug-in may not set because they decide message framing, connection handling, proxy
// credentials or the host being addressed.
bool refused_header(std::string_view name) {
  const auto text = lower(name);
  return text == "host" || text == "connection" || text == "content-length" || text == "proxy-connection" ||
         text == "transfer-encoding" || text == "proxy-authorization";
}

bool valid_value(std::string_view value) {
  // Refuses control bytes except tab. CR and LF are among them, since they could end the header
  // and begin another; bytes from 0x80 up pass.
  return std::ranges::none_of(value, [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
}

PluginError expired_error() { return PluginError::network_failure(std::string(deadline_expired)); }

// Other 3xx answers, such as 304, are handed on as ordinary answers.
bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

PluginResult<HttpUrl> http_url(std::string_view text) {
  return http_url(tervane_transfer::parse_url(text));
}

PluginResult<HttpUrl> http_url(const std::expected<tervane_transfer::Url, std::string>& url) {
  if (!url || url->host.empty() || url->port_number() == 0) return std::unexpected(PluginError::permission_denied());
  if (url->user || url->password) return std::unexpected(PluginError::permission_denied());
  HttpUrl out{url->text, url->scheme, url->host, url->port_number()};
  // Plain http would let anyone on the path read or change what a plug-in gets.
  if (out.scheme == "https" || (out.scheme == "http" && loopback(out.host))) return out;
  return std::unexpected(PluginError::permission_denied());
}

bool safe_header(std::string_view name) {
  const auto text = lower(name);
  return text == "content-type" || text == "user-agent" || text == "accept";
}

NetworkContext::NetworkContext(std::shared_ptr<const tervane_transfer::Transport> transport,
                               std::optional<tervane_transfer::SourceChain> sources, Clock::time_point deadline)
    : transport_(std::move(transport)), sources_(std::move(sources)), deadline_(deadline) {}

PluginResult<FetchResponse> NetworkContext::request(const Manifest& manifest, const FetchRequest& request) const {
  auto url = http_url(request.url);
  if (!url) return std::unexpected(url.error());
  if (!allowed_host(manifest, url->host)) return std::unexpected(PluginError::permission_denied());
  if (request.body && request.body->size() > body_limit) {
    return std::unexpected(PluginError::invalid("request body is larger than the limit"));
  }
  std::size_t header_bytes = 0;
  for (const auto& [name, value] : request.headers) header_bytes += name.size() + value.size();
  // The sum covers names and values only, without separators; exactly 16384 bytes still pass.
  if (header_bytes > header_limit)
    return std::unexpected(PluginError::invalid("request headers are larger than the limit"));
  for (const auto& [name, value] : request.headers) {
    // The empty value makes valid_header judge the name alone; valid_value judges the real value.
    if (refused_header(name) || !tervane_transfer::valid_header(name, "") || !valid_value(value)) {
      return std::unexpected(PluginError::invalid("invalid request header"));
    }
  }
  if (Clock::now() >= deadline_) {
    expired_->store(true, std::memory_order_release);
    return std::unexpected(expired_error());
  }
  return fetch(manifest, request);
}

PluginResult<FetchResponse> NetworkContext::fetch(const Manifest& manifest, const FetchRequest& request) const {
  if (!sources_) return std::unexpected(PluginError::unavailable("invalid mirror configuration"));
  // Mirrors see only GETs whose headers are all safe, so an Authorization header keeps the request
  // on its own address. A GET without headers qualifies.
  const bool mirrored =
      request.method == tervane_plugin_api::network::FetchMethod::Get &&
      std::ranges::all_of(request.headers, [](const auto& header) { return safe_header(header.first); });
  std::vector<std::string> candidates = mirrored ? sources_->candidates(request.url) : std::vector{request.url};

  PluginError last = PluginError::unavailable("no source to fetch from");
  std::optional<FetchResponse> refused_answer;  // a non-success answer, given when nothing better follows
  for (std::size_t index = 0; index < candidates.size(); ++index) {
    const bool own = candidates[index] == request.url;
    auto start = http_url(candidates[index]);
    if (!start) {
      // A mirror the rules refuse (plain http, a local folder) is passed over; the request's own
      // address was checked before.
      if (!own) continue;
      return std::unexpected(start.error());
    }
    const bool last_candidate = index + 1 == candidates.size();

    auto method = request.method == tervane_plugin_api::network::FetchMethod::Get ? tervane_transfer::HttpMethod::Get
                                                                                  : tervane_transfer::HttpMethod::Post;
    // Method, headers and body are fresh copies for each candidate, because redirects change them
    // and the next candidate must start from the original request.
    HeaderList headers(request.headers.begin(), request.headers.end());
    std::optional<Bytes> body = request.body;
    HttpUrl current = *start;
    std::optional<PluginResult<FetchResponse>> outcome;
    // Attempts run from 0 to 10: up to ten redirects are followed, and a redirect in the eleventh
    // answer fails.
    for (int attempt = 0; attempt <= redirect_limit && !outcome; ++attempt) {
      tervane_transfer::HttpRequest http{.method = method, .url = current.text, .headers = headers, .body = body};
      auto answer = tervane_transfer::exchange(*transport_, std::move(http), deadline_,
                                               {.body_limit = response_limit, .redirects = tervane_transfer::Redirects::Keep});
      if (!answer) {
        const auto& failure = answer.error();
        // Candidates share one deadline, so a timeout ends the whole request, even if an earlier
        // candidate gave a non-success answer.
        if (failure.kind == tervane_transfer::ExchangeError::Kind::TimedOut) {
          expired_->store(true, std::memory_order_release);
          return std::unexpected(expired_error());
        }
        outcome = failure.kind == tervane_transfer::ExchangeError::Kind::TooLarge
                      ? std::unexpected(PluginError::unavailable("response is larger than the limit"))
                      : std::unexpected(PluginError::network_failure(failure.text));
        break;
      }
      auto& response = *answer;
      if (!is_redirect(response.status)) {
        outcome = FetchResponse{response.status, Bytes(response.body.begin(), response.body.end())};
        break;
      }
      auto location = response.header("location");
      if (!location) {
        outcome = std::unexpected(PluginError::unavailable("redirect has no location"));
        break;
      }
      auto next = http_url(tervane_transfer::resolve_url(current.text, *location));
      // A forbidden redirect target ends the request at once; later candidates are not tried.
      if (!next) return std::unexpected(next.error());
      // Compared with the candidate's start, so a mirror missing from the manifest can redirect
      // within its own origin, while any other origin needs a host the manifest lists.
      if (!next->same_origin(*start) && !allowed_host(manifest, next->host)) {
        return std::unexpected(PluginError::permission_denied());
      }
      // http_url lets loopback http through, so this check is what stops a step down from https to
      // it.
      if (current.scheme == "https" && next->scheme != "https")
        return std::unexpected(PluginError::permission_denied());
      if (attempt == redirect_limit) {
        outcome = std::unexpected(PluginError::unavailable("too many redirects"));
        break;
      }
      // Once dropped, headers stay dropped for this candidate, even if a later redirect returns to
      // the first origin.
      if (!next->same_origin(current)) std::erase_if(headers, [](const auto& h) { return !safe_header(h.first); });
      const bool post = method == tervane_transfer::HttpMethod::Post;
      // A POST answered with 302 goes on as a GET without body or content-type; answered with 307
      // or 308 it is sent again as a POST with its body.
      if (response.status == 303 || ((response.status == 301 || response.status == 302) && post)) {
        method = tervane_transfer::HttpMethod::Get;
        body.reset();
        std::erase_if(headers, [](const auto& h) { return lower(h.first) == "content-type"; });
      }
      current = std::move(*next);
    }
    if (!outcome) continue;
    if (!*outcome) {
      if (outcome->error().is(PluginError::Kind::PermissionDenied)) return std::unexpected(outcome->error());
      last = outcome->error();
      // The newest result wins: after a 404 from one candidate and a network failure from the
      // next, the caller gets the failure.
      refused_answer.reset();
      continue;
    }
    const auto status = (*outcome)->status;
    // The last candidate's answer is returned whatever its status, so a plug-in sees a 404 as a
    // response, not an error.
    if ((status >= 200 && status <= 299) || last_candidate) return std::move(*outcome);
    refused_answer = std::move(**outcome);
  }
  // Reached with an answer when the candidates after it were passed over as refused mirrors.
  if (refused_answer) return std::move(*refused_answer);
  return std::unexpected(last);
}

Network::Network(std::shared_ptr<const tervane_transfer::Transport> transport,
                 std::optional<tervane_transfer::SourceChain> sources)
    : transport_(std::move(transport)), sources_(std::move(sources)) {}

// Passing none makes fetch fail in later contexts with "invalid mirror configuration", for POSTs
// too.
void Network::set_sources(std::optional<tervane_transfer::SourceChain> sources) {
  std::unique_lock lock(lock_);
  sources_ = std::move(sources);
}

NetworkContext Network::context(Clock::time_point deadline) const {
  // Held while the chain is copied, so set_sources cannot replace it midway; contexts can still be
  // made in parallel.
  std::shared_lock lock(lock_);
  return NetworkContext(transport_, sources_, deadline);
}

}  // namespace tervane_core::plugins::network
