// ContentClient: the core's handle on one content-source plug-in. Every catalogue question
// (search, project, versions, changelogs, filters, identification, newest fitting versions,
// summaries, modpack file references) runs the plug-in's operation through the host's isolated
// call (blocking pool, 20 s deadline plus the network grace, panic capture), converts the
// answer into the discovery model and turns every failure into a DiscoverError naming the
// source. The client never retries and keeps nothing between calls: each call finds the plug-in
// in the host's registry as it is now (enabled, stopped, replaced).
//
//   auto clients = content_clients(*host);                  // enabled sources, host order
//   auto page = clients.front().search(request);            // std::expected<SearchPage, DiscoverError>
//   if (!page) return std::unexpected(ServiceError(page.error()));  // "could not reach the service: ..."
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_core/content/model.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/plugins/content.hpp"
#include "tervane_plugin_api/content.hpp"

namespace tervane_core::plugins {
class PluginHost;
}

namespace tervane_core::content {

namespace api = tervane_plugin_api::content;

class DiscoverError {
 public:
  enum class Kind : std::uint8_t { NoSource, Plugin, Unusable };

  static DiscoverError no_source() { return {Kind::NoSource, "no content source is available"}; }
  static DiscoverError plugin(std::string text) { return {Kind::Plugin, std::move(text)}; }
  // For callers that refuse an answer; the client itself never makes it.
  static DiscoverError unusable(std::string detail) {
    return {Kind::Unusable, "the content source's answer cannot be used: " + detail};
  }

  Kind kind() const noexcept { return kind_; }
  const std::string& message() const noexcept { return message_; }
  // NoSource stays "no content source is available"; the others are "could not reach the service: {}".
  operator ServiceError() const;  // NOLINT(google-explicit-constructor): errors convert
  bool operator==(const DiscoverError&) const = default;

 private:
  DiscoverError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
  Kind kind_;
  std::string message_;
};

template <class T>
using DiscoverResult = std::expected<T, DiscoverError>;

// An installed file's hashes as handed to a source; answers come back keyed by `sha1`.
struct FileHashes {
  std::string sha1;                      // 40 lower-case hex digits
  std::optional<std::uint32_t> murmur2;  // the CurseForge fingerprint, when computed
  bool operator==(const FileHashes&) const = default;
};

// 0 relevance, 1 downloads, 2 follows, 3 newest, 4 updated.
using SortIndex = std::uint8_t;

// What a source can do for one project kind, as the discover page sees it.
struct KindAbilities {
  std::vector<SortIndex> sorts;
  std::optional<std::string> browse_url;
  bool game_versions = false;
  bool categories = false;
  bool loaders = false;
  bool environment = false;
  bool license = false;
  bool hide_projects = false;
  bool advanced = false;
  bool exclusions = false;
  ProjectKind kind = ProjectKind::mod;
  bool operator==(const KindAbilities&) const = default;
};

KindAbilities abilities_from(const api::KindSupport& support);

class ContentClient {
 public:
  explicit ContentClient(plugins::content::ContentClient handle) : handle_(std::move(handle)) {}

  const std::string& id() const noexcept { return handle_.id(); }
  const std::string& name() const noexcept { return handle_.name(); }
  const api::Capabilities& capabilities() const noexcept { return handle_.capabilities(); }
  TextFormat text_format() const noexcept;
  std::optional<Catalog> catalog() const noexcept;

  // A kind the source does not serve gives an empty page without a call.
  DiscoverResult<SearchPage> search(const SearchRequest& request) const;
  DiscoverResult<Project> project(const std::string& project_id) const;
  DiscoverResult<std::vector<Version>> versions(const std::string& project_id) const;
  DiscoverResult<std::vector<Version>> versions_with_changelog(const std::string& project_id) const;
  DiscoverResult<std::vector<Version>> versions_in(const std::string& project_id, bool include_changelog) const;
  DiscoverResult<std::string> changelog(const std::string& project_id, const std::string& version_id) const;
  DiscoverResult<Filters> filters() const;
  // Keyed by file SHA-1; files the source does not know are absent. No usable hash: no call.
  DiscoverResult<std::map<std::string, Version>> identify(const std::vector<FileHashes>& files) const;
  DiscoverResult<std::map<std::string, Version>> latest_for(const std::vector<FileHashes>& files,
                                                            const std::string& game_version,
                                                            instances::Loader loader) const;
  DiscoverResult<std::vector<ProjectSummary>> project_summaries(const std::vector<std::string>& project_ids) const;
  DiscoverResult<std::vector<ResolvedFile>> resolve_files(
      const std::vector<std::pair<std::string, std::string>>& refs) const;

  // The hashes this source accepts for each file; files left without any are omitted.
  std::vector<api::FileIdentity> identities(const std::vector<FileHashes>& files) const;
  // True only for a source that identifies files by CurseForge fingerprint alone.
  bool wants_murmur2() const noexcept;
  std::vector<KindAbilities> abilities() const;
  // Why the source gave no answer, from the host's state now.
  DiscoverError unavailable() const;

 private:
  template <class T, class F>
  DiscoverResult<T> call(F operation) const;

  plugins::content::ContentClient handle_;
};

// One client per enabled content source, in the host's order.
std::vector<ContentClient> content_clients(const plugins::PluginHost& host);
// The first client whose source reads the catalogue's ids.
std::optional<ContentClient> catalog_client(const plugins::PluginHost& host, Catalog catalog);
// The client of one plug-in id; "{} stopped: {}" when the host stopped it, else no source.
DiscoverResult<ContentClient> content_client(const plugins::PluginHost& host, std::string_view id);

}  // namespace tervane_core::content
