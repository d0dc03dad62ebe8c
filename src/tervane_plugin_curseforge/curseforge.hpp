// The built-in CurseForge content source: search, projects, files, fingerprint identification and
// update lookups over the CurseForge web API, reached only through the host context of each call.
//
//   auto plugin = tervane_plugin_curseforge::CurseForge::built_in();  // the key this build carries
//   auto page = plugin->search(host, query);
//
// The API key goes only to the API origin, as the "x-api-key" header, and into no message. The
// plug-in's "api_key" setting holds a key the player enters; left empty, the build's key is sent.
// A build without a key still offers the source, switched off until the user turns it on. The
// plug-in holds nothing but its key and addresses, so calls may run at once; the requests of one
// call are made one after another, never retried.
//
// Ids of the contract are CurseForge's numbers as decimal text: a project is a mod id, a version
// a file id.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_plugin_api/content.hpp"
#include "tervane_plugin_api/plugin.hpp"
#include "tervane_plugin_curseforge/protocol.hpp"

namespace tervane_plugin_curseforge {

using namespace tervane_plugin_api::plugin;
using namespace tervane_plugin_api::content;
using tervane_plugin_api::network::FetchRequest;

inline constexpr std::string_view plugin_id = "tervane.curseforge";
// The plug-in's setting of the API key: a key the player enters, or empty for the build's.
inline constexpr std::string_view api_key_setting = "api_key";

struct Endpoints {
  std::string api = "https://api.curseforge.com";   // origin of every request, the one network grant
  std::string site = "https://www.curseforge.com";  // browse pages
};

// A CurseForge id given as text: digits after an optional '+', white space around allowed.
// Failure: "\"abc\" is not a CurseForge ID".
PluginResult<std::uint64_t> number(std::string_view text);
// The ids that read, in order, duplicates kept.
std::vector<std::uint64_t> numbers(const std::vector<std::string>& texts);
// Murmur2 fingerprint -> keys of the files that have it, in input order. Invalid "CurseForge
// requires a Murmur2 fingerprint" when a file has none.
PluginResult<std::map<std::uint32_t, std::vector<std::string>>> keys_by_fingerprint(
    const std::vector<FileIdentity>& files);

class CurseForge final : public Plugin, public ContentSource {
 public:
  // The key is trimmed; a blank key means none.
  explicit CurseForge(std::string_view api_key, Endpoints endpoints = {});
  // With the key given to this build.
  static std::shared_ptr<CurseForge> built_in();

  bool has_key() const noexcept { return key_.has_value(); }
  // The key a call sends: the plug-in setting's, trimmed, else the build's; none without either.
  std::optional<std::string> key_for(const HostContext& host) const;

  Manifest manifest() const override;
  const ContentSource* content_source() const override { return this; }

  Capabilities capabilities() const override;
  PluginResult<SearchPage> search(HostContext& host, const SearchQuery& query) const override;
  PluginResult<Project> project(HostContext& host, const std::string& project_id) const override;
  PluginResult<std::vector<Version>> versions(HostContext& host, const std::string& project_id,
                                              bool include_changelog) const override;
  PluginResult<FilterChoices> filter_choices(HostContext& host) const override;
  PluginResult<VersionsByKey> identify(HostContext& host, const std::vector<FileIdentity>& files) const override;
  PluginResult<VersionsByKey> latest_for(HostContext& host, const std::vector<FileIdentity>& files,
                                         const std::string& game_version,
                                         const std::optional<std::string>& loader) const override;
  PluginResult<std::vector<ProjectSummary>> project_summaries(
      HostContext& host, const std::vector<std::string>& project_ids) const override;
  PluginResult<std::string> changelog(HostContext& host, const std::string& project_id,
                                      const std::string& version_id) const override;
  PluginResult<std::vector<ResolvedFile>> resolve_files(HostContext& host,
                                                        const std::vector<VersionRef>& refs) const override;

  // The files of one version (at most one), with the mod's file page when it has no direct link.
  PluginResult<std::vector<VersionFile>> version_files(HostContext& host, const VersionRef& ref) const;
  PluginResult<std::vector<Dependency>> dependencies(HostContext& host, const VersionRef& ref) const;

  // The request frame: `request.url` complete; adds accept and the key, judges the status.
  PluginResult<Bytes> send(HostContext& host, FetchRequest request) const;
  PluginResult<Bytes> get(HostContext& host, std::string_view path) const;
  // `json` is compact JSON text.
  PluginResult<Bytes> post(HostContext& host, std::string_view path, std::string_view json) const;

  PluginResult<protocol::RawMod> read_mod(HostContext& host, std::uint64_t id) const;
  PluginResult<std::vector<protocol::RawMod>> read_mods(HostContext& host, const std::vector<std::uint64_t>& ids) const;
  PluginResult<protocol::RawFile> read_file(HostContext& host, const VersionRef& ref) const;
  PluginResult<std::vector<protocol::RawFile>> read_files(HostContext& host,
                                                          const std::vector<std::uint64_t>& ids) const;
  // Exact matches by fingerprint; the last match of a fingerprint wins.
  PluginResult<std::map<std::uint32_t, protocol::RawFile>> matches(
      HostContext& host, const std::vector<std::uint32_t>& fingerprints) const;

 private:
  std::optional<std::string> key_;
  Endpoints endpoints_;
};

}  // namespace tervane_plugin_curseforge
