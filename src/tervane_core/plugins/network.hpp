// Network access of plug-in calls. A request is checked against the plug-in's allowed hosts and
// fixed limits, then sent through the shared HTTP transport: GETs with only harmless headers try
// the download mirrors first, redirects are followed here under the same host rules, answers
// are capped at 32 MiB, and all of it ends at the call's deadline.
//
//   plugins::network::Network network(transport, chain);
//   auto context = network.context(deadline);              // one per plug-in call
//   auto answer = context.request(manifest, FetchRequest{.url = "https://api.modrinth.com/v2/x"});
//
// Only https goes out; plain http is allowed to loopback addresses alone.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "tervane_plugin_api/network.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_transfer/sources.hpp"
#include "tervane_transfer/transport.hpp"
#include "tervane_transfer/url.hpp"

namespace tervane_core::plugins::network {

using Clock = std::chrono::steady_clock;
using tervane_plugin_api::network::FetchRequest;
using tervane_plugin_api::network::FetchResponse;
using tervane_plugin_api::plugin::Manifest;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::size_t body_limit = 1'048'576;
inline constexpr std::size_t header_limit = 16'384;
inline constexpr std::uint64_t response_limit = 33'554'432;
inline constexpr int redirect_limit = 10;
inline constexpr std::string_view deadline_expired = "plugin network deadline expired";

struct HttpUrl {
  std::string text;    // as the parser writes it
  std::string scheme;  // "https" or "http"
  std::string host;    // lower case
  std::uint16_t port = 0;

  bool same_origin(const HttpUrl& other) const {
    return scheme == other.scheme && host == other.host && port == other.port;
  }
};

// An absolute https URL with a host and no user name or password; http only to a loopback host.
// Anything else is PermissionDenied.
PluginResult<HttpUrl> http_url(std::string_view text);
PluginResult<HttpUrl> http_url(const std::expected<tervane_transfer::Url, std::string>& url);
// content-type, user-agent and accept, in any letter case.
bool safe_header(std::string_view name);

// The part of the host's network handed to one call.
class NetworkContext {
 public:
  NetworkContext(std::shared_ptr<const tervane_transfer::Transport> transport,
                 std::optional<tervane_transfer::SourceChain> sources, Clock::time_point deadline);

  // The host-context request: the checks against the manifest and the limits, then `fetch`.
  PluginResult<FetchResponse> request(const Manifest& manifest, const FetchRequest& request) const;
  // The request through the candidates, ending at the deadline.
  PluginResult<FetchResponse> fetch(const Manifest& manifest, const FetchRequest& request) const;

  // Set when a request found or reached the deadline; the host reads it after a late call.
  const std::shared_ptr<std::atomic<bool>>& expired() const noexcept { return expired_; }
  Clock::time_point deadline() const noexcept { return deadline_; }

 private:
  std::shared_ptr<const tervane_transfer::Transport> transport_;
  std::optional<tervane_transfer::SourceChain> sources_;
  Clock::time_point deadline_;
  std::shared_ptr<std::atomic<bool>> expired_ = std::make_shared<std::atomic<bool>>(false);
};

// The host's network state: the shared transport and the current download source chain.
class Network {
 public:
  Network(std::shared_ptr<const tervane_transfer::Transport> transport,
          std::optional<tervane_transfer::SourceChain> sources);

  // Later contexts see the new chain; running calls keep theirs.
  void set_sources(std::optional<tervane_transfer::SourceChain> sources);
  NetworkContext context(Clock::time_point deadline) const;

 private:
  std::shared_ptr<const tervane_transfer::Transport> transport_;
  mutable std::shared_mutex lock_;
  std::optional<tervane_transfer::SourceChain> sources_;
};

}  // namespace tervane_core::plugins::network
