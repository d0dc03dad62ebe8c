// The built-in Modrinth content source and the frame every one of its requests goes through:
// the API and site origins, how an id becomes one URL path segment, how a status is judged and
// the errors it answers with. The plug-in keeps no state; each operation lives in its own module
// (search, project, versions, tags, updates) and sends through the call's host context only.
//
//   auto plugin = std::make_shared<Modrinth>();          // registered before CurseForge
//   auto body = get(host, v2_url(origins, "project/" + *segment(id)));
//
// Errors: "invalid Modrinth ID" (an id that cannot be a path segment), "Modrinth returned HTTP
// {}" (a status outside 200..299) and "unexpected Modrinth answer: {}" (an answer that cannot be
// read). Host errors are passed on unchanged. An id that is not Modrinth's and whatever the
// service answers wrongly are network failures for the host, so one bad id or answer does not
// stop the source for the rest of the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_api/content.hpp"
#include "tervane_plugin_api/network.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_modrinth::modrinth {

namespace content = tervane_plugin_api::content;
using tervane_plugin_api::network::Bytes;
using tervane_plugin_api::network::FetchRequest;
using tervane_plugin_api::network::FetchResponse;
using tervane_plugin_api::network::form_encode;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::Manifest;
using tervane_plugin_api::plugin::PluginError;
using tervane_plugin_api::plugin::PluginResult;

inline constexpr std::string_view plugin_id = "tervane.modrinth";

// Where the API and the web site are; tests point them at a loopback fake. Each is a scheme,
// "://", a host and an optional port, without a trailing slash.
struct Origins {
  std::string api = "https://api.modrinth.com";
  std::string site = "https://modrinth.com";
};

PluginError invalid_id();
// An answer that arrived but cannot be used.
PluginError unusable_answer(std::string_view message);
PluginError unexpected_answer(std::string_view reason);

// The body of a 2xx answer; "Modrinth returned HTTP {}" otherwise.
PluginResult<Bytes> response(const FetchResponse& answer);
// One GET without headers, judged by `response`.
PluginResult<Bytes> get(HostContext& host, std::string url);
// The id as one percent-encoded path segment; an empty id, "." and ".." are refused.
PluginResult<std::string> segment(std::string_view id);
// "{api}/v2/{path}".
std::string v2_url(const Origins& origins, std::string_view path);

// "mod", "modpack", "resourcepack", "shader".
std::string_view kind_name(content::ProjectKind kind) noexcept;
std::optional<content::ProjectKind> kind_from_name(std::string_view word) noexcept;
// "{site}/{kind or "project"}/{slug segment}", the slug encoded; none for a slug that cannot be
// a path segment.
std::optional<std::string> page_url(const Origins& origins, std::optional<content::ProjectKind> kind,
                                    std::string_view slug);

content::Capabilities capabilities(const Origins& origins);

class Modrinth final : public tervane_plugin_api::plugin::Plugin, public content::ContentSource {
 public:
  explicit Modrinth(Origins origins = {}) : origins_(std::move(origins)) {}

  Manifest manifest() const override;
  const content::ContentSource* content_source() const override { return this; }

  content::Capabilities capabilities() const override;
  PluginResult<content::SearchPage> search(HostContext& host, const content::SearchQuery& query) const override;
  PluginResult<content::Project> project(HostContext& host, const std::string& project_id) const override;
  PluginResult<std::vector<content::Version>> versions(HostContext& host, const std::string& project_id,
                                                       bool include_changelog) const override;
  PluginResult<content::FilterChoices> filter_choices(HostContext& host) const override;
  PluginResult<content::VersionsByKey> identify(HostContext& host,
                                                const std::vector<content::FileIdentity>& files) const override;
  PluginResult<content::VersionsByKey> latest_for(HostContext& host, const std::vector<content::FileIdentity>& files,
                                                  const std::string& game_version,
                                                  const std::optional<std::string>& loader) const override;
  PluginResult<std::vector<content::ProjectSummary>> project_summaries(
      HostContext& host, const std::vector<std::string>& project_ids) const override;
  PluginResult<std::string> changelog(HostContext& host, const std::string& project_id,
                                      const std::string& version_id) const override;

 private:
  Origins origins_;
};

}  // namespace tervane_plugin_modrinth::modrinth
