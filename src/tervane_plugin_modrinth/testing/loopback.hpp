// Test support: the Modrinth plug-in pointed at a loopback fake of its API, and a host context
// whose requests pass the core's real network checks (grants, header and size limits) before
// they reach the fake.
//
//   Loopback api;
//   api.json("/v2/project/abc", R"({"id": "abc", "project_type": "mod"})");
//   auto project = api.plugin.project(api.host, "abc");
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "tervane_core/plugins/network.hpp"
#include "tervane_plugin_modrinth/modrinth.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_plugin_modrinth::testing {

using namespace tervane_plugin_api::plugin;
using tervane_plugin_api::network::FetchRequest;
using tervane_plugin_api::network::FetchResponse;

inline std::shared_ptr<const tervane_transfer::Transport> shared_transport() {
  static auto shared =
      std::make_shared<const tervane_transfer::DefaultTransport>(*tervane_transfer::DefaultTransport::create());
  return shared;
}

inline tervane_transfer::SourceChain official_only() {
  return *tervane_transfer::SourceChain::create({std::make_shared<tervane_transfer::OfficialSource>()});
}

class LoopbackHost final : public HostContext {
 public:
  explicit LoopbackHost(Manifest manifest)
      : manifest_(std::move(manifest)),
        network_(shared_transport(), official_only(),
                 tervane_core::plugins::network::Clock::now() + std::chrono::seconds(30)) {}

  std::string locale() const override { return "en"; }
  bool cancelled() const override { return false; }
  std::optional<std::uint64_t> launch_id() const override { return std::nullopt; }
  std::uint64_t settings_revision() const override { return 0; }
  PluginResult<> discord_activity(const tervane_plugin_api::launch::DiscordActivity*) override { return denied(); }
  std::optional<SettingValue> setting(std::string_view) const override { return std::nullopt; }
  PluginResult<Bytes> read_file(std::string_view) override { return denied(); }
  PluginResult<std::vector<std::string>> list_files(std::string_view) override { return denied(); }
  PluginResult<std::optional<FileStat>> file_stat(std::string_view) override { return denied(); }
  PluginResult<Bytes> read_range(std::string_view, std::uint64_t, std::uint64_t) override { return denied(); }
  PluginResult<DirPage> list_dir(std::string_view, std::optional<std::string>, std::uint32_t) override {
    return denied();
  }
  PluginResult<FileRead> read_file_info(std::string_view) override { return denied(); }
  PluginResult<> write_file(std::string_view, const Bytes&, const std::optional<FileInfo>&) override {
    return denied();
  }
  PluginResult<FetchResponse> fetch(std::string_view url) override {
    FetchRequest get;
    get.url = std::string(url);
    return request(get);
  }
  PluginResult<FetchResponse> request(const FetchRequest& request) override {
    return network_.request(manifest_, request);
  }

 private:
  static std::unexpected<PluginError> denied() { return std::unexpected(PluginError::permission_denied()); }

  Manifest manifest_;
  tervane_core::plugins::network::NetworkContext network_;
};

// The fake API, the plug-in aimed at it and a host context for its calls.
struct Loopback {
  tervane_testkit::HttpServer server;
  modrinth::Modrinth plugin{modrinth::Origins{server.base_url(), "https://modrinth.example"}};
  LoopbackHost host{plugin.manifest()};

  void json(std::string path, std::string body, int status = 200) {
    auto answer = tervane_testkit::HttpResponse::ok(std::move(body), "application/json");
    answer.status = status;
    server.route("*", std::move(path), std::move(answer));
  }
  // The request target (path and query) of every request so far, in arrival order.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& request : server.received()) out.push_back(request.target);
    return out;
  }
};

}  // namespace tervane_plugin_modrinth::testing
