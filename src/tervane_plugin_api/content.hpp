// The content-source role: a catalogue (Modrinth, CurseForge) offered to the application, the
// search request and the check of a request against what the source supports.
//
//   if (auto ok = query.validate(capabilities()); !ok) return std::unexpected(ok.error());
//
// ProjectKind JSON (the activity log's stored form): "mod", "modpack", "resource_pack", "shader".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tervane_json/record.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_api::content {

using plugin::HostContext;
using plugin::PluginResult;

enum class ProjectKind : std::uint8_t { Mod, Modpack, ResourcePack, Shader };
enum class Sort : std::uint8_t { Relevance, Downloads, Follows, Newest, Updated, Title, Author };
enum class Catalog : std::uint8_t { Modrinth, CurseForge };
enum class FingerprintKind : std::uint8_t { Sha1, Murmur2 };

// One chosen filter value. Blank values (only white space) count as not picked.
struct Pick {
  std::string value{};
  bool exclude = false;
  bool any = false;
  bool operator==(const Pick&) const = default;
};

struct PickSupport {
  std::uint32_t max_picks = 0;
  bool exclusions = false;
  bool match_any = false;
  bool match_all = false;
  bool operator==(const PickSupport&) const = default;
};

struct KindSupport {
  std::vector<Sort> sorts{};
  std::string web_base{};
  std::optional<PickSupport> categories{};
  std::optional<PickSupport> loaders{};
  std::uint32_t max_game_versions = 0;
  bool environment = false;
  bool open_source = false;
  bool exclude_projects = false;
  bool exclude_disclosures = false;
  bool exclude_kinds = false;
  ProjectKind kind = ProjectKind::Mod;
  bool operator==(const KindSupport&) const = default;
};

struct Capabilities {
  std::vector<KindSupport> kinds{};
  std::vector<FingerprintKind> fingerprints{};
  // The markup of descriptions and changelogs: 0 Markdown (Modrinth), 1 HTML (CurseForge).
  std::uint8_t flavour = 0;
  std::optional<Catalog> catalog{};
  bool operator==(const Capabilities&) const = default;
};

struct SearchQuery {
  std::string text{};
  std::vector<std::string> game_versions{};
  std::vector<Pick> loaders{};
  std::vector<Pick> categories{};
  std::vector<std::string> excluded_projects{};
  std::vector<std::string> excluded_disclosures{};
  std::vector<std::string> excluded_kinds{};
  std::uint32_t page = 0;
  std::uint32_t page_size = 20;
  bool client_side = false;
  bool server_side = false;
  std::optional<bool> open_source{};
  ProjectKind kind = ProjectKind::Mod;
  Sort sort = Sort::Relevance;

  // Invalid "unsupported content search selection" when the source cannot serve the query.
  PluginResult<> validate(const Capabilities& capabilities) const;
  bool operator==(const SearchQuery&) const = default;
};

bool picks_supported(const std::vector<Pick>& picks, const std::optional<PickSupport>& support);

// Where a project runs, as a source declares it.
enum class Environment : std::uint8_t { ClientOrServer, ClientAndServer, Client, Server, Singleplayer, DedicatedServer };

struct SearchHit {
  std::string id{};
  std::string title{};
  std::string summary{};
  std::string author{};
  std::string icon_url{};  // empty: none
  std::uint64_t downloads = 0;
  ProjectKind kind = ProjectKind::Mod;
  std::vector<std::string> categories{};
  std::string slug{};  // the project's address at its source; the id where it has none
  std::vector<std::string> loaders{};
  std::string published{};  // RFC 3339
  std::string updated{};    // RFC 3339
  std::string page_url{};
  std::optional<std::uint64_t> followers{};
  bool website_only = false;  // the file may be downloaded only on the source's web site
  std::optional<Environment> environment{};
  bool operator==(const SearchHit&) const = default;
};

struct SearchPage {
  std::vector<SearchHit> hits{};
  std::uint64_t total = 0;
  bool operator==(const SearchPage&) const = default;
};

enum class ReleaseChannel : std::uint8_t { Alpha, Beta, Release };
enum class DependencyKind : std::uint8_t { Required, Optional, Embedded, Incompatible, Other };

struct VersionFile {
  std::string url{};
  std::string filename{};
  bool primary = false;
  std::uint64_t size = 0;  // 0: unknown
  std::optional<std::string> sha1{};
  std::optional<std::string> download_page{};
  bool operator==(const VersionFile&) const = default;
};

struct Dependency {
  std::optional<std::string> project_id{};
  std::optional<std::string> version_id{};
  DependencyKind kind = DependencyKind::Required;
  bool operator==(const Dependency&) const = default;
};

// One version of a project; its changelog is written in the source's `flavour`.
struct Version {
  std::string id{};
  std::string project_id{};
  std::string name{};
  std::string number{};
  ReleaseChannel channel = ReleaseChannel::Release;
  std::vector<std::string> game_versions{};
  std::vector<std::string> loaders{};
  std::string published{};  // RFC 3339
  std::vector<VersionFile> files{};
  std::vector<Dependency> dependencies{};
  std::uint64_t downloads = 0;
  std::string changelog{};
  bool operator==(const Version&) const = default;
};

struct ProjectSummary {
  std::string id{};
  std::string slug{};
  std::string title{};
  std::optional<ProjectKind> kind{};
  std::optional<std::string> icon_url{};
  std::optional<std::string> author{};
  std::string page_url{};
  bool operator==(const ProjectSummary&) const = default;
};

struct GalleryImage {
  std::string url{};
  std::string title{};
  std::string description{};
  bool featured = false;
  std::string raw_url{};  // the full-size picture; `url` again when the source has none
  std::string created{};  // the source's date text, unparsed
  std::int64_t ordering = 0;
  bool operator==(const GalleryImage&) const = default;
};

// Whether a project is needed on one side of the game.
enum class SideSupport : std::uint8_t { Required, Optional, Unsupported, Unknown };

struct ProjectLink {
  std::string label{};  // "source", "issues", "wiki", "discord", ...
  std::string url{};
  bool operator==(const ProjectLink&) const = default;
};

// A project's full description; `body` is written in the source's `flavour`.
struct Project {
  std::string id{};
  std::string slug{};
  std::string title{};
  std::string summary{};
  std::string body{};
  std::string author{};
  std::string icon_url{};
  std::string page_url{};
  std::uint64_t downloads = 0;
  std::optional<std::uint64_t> followers{};  // none where the source counts no followers
  std::vector<std::string> categories{};
  std::vector<ProjectLink> links{};
  std::vector<GalleryImage> gallery{};
  ProjectKind kind = ProjectKind::Mod;
  std::vector<std::string> loaders{};
  std::vector<std::string> game_versions{};
  std::string published{};  // the source's date texts, unparsed
  std::string updated{};
  SideSupport client_side = SideSupport::Unknown;
  SideSupport server_side = SideSupport::Unknown;
  std::optional<std::string> license{};
  bool website_only = false;  // the files may be downloaded only on the source's web site
  bool operator==(const Project&) const = default;
};

// The download file a version reference of a modpack stands for.
struct ResolvedFile {
  std::string project_id{};
  std::string version_id{};
  std::string filename{};
  std::string url{};  // empty when the file is only offered on the source's web site
  std::uint64_t size = 0;
  std::optional<std::string> sha1{};
  std::optional<std::string> download_page{};
  bool operator==(const ResolvedFile&) const = default;
};

struct CategoryTag {
  std::string id{};
  std::string name{};
  std::string header{};
  ProjectKind kind = ProjectKind::Mod;
  bool operator==(const CategoryTag&) const = default;
};

struct GameVersionTag {
  std::string version{};
  std::string date{};
  bool release = false;
  bool snapshot = false;
  bool operator==(const GameVersionTag&) const = default;
};

struct LoaderTag {
  std::string name{};
  std::vector<ProjectKind> kinds{};
  std::vector<std::string> other_kinds{};  // project types the contract does not know ("plugin")
  bool operator==(const LoaderTag&) const = default;
};

struct FilterChoices {
  std::vector<CategoryTag> categories{};
  std::vector<GameVersionTag> game_versions{};
  std::vector<LoaderTag> loaders{};
  bool operator==(const FilterChoices&) const = default;
};

struct FileHash {
  FingerprintKind kind = FingerprintKind::Sha1;
  std::string sha1{};         // Sha1
  std::uint32_t murmur2 = 0;  // Murmur2
  bool operator==(const FileHash&) const = default;
};

// An installed file to identify; answers come back under `key` (the file's SHA-1 text).
struct FileIdentity {
  std::string key{};
  std::vector<FileHash> hashes{};
  bool operator==(const FileIdentity&) const = default;
};

struct VersionRef {
  std::string project_id{};
  std::string version_id{};
  bool operator==(const VersionRef&) const = default;
};

using VersionsByKey = std::map<std::string, Version>;

// The role. A source that does not override `project`, `versions`, `filter_choices` or
// `changelog` refuses them, which stops the plug-in: the core asks these only of sources that
// list projects. The identification, summary and file operations answer by default that the
// source knows none of what was asked.
class ContentSource {
 public:
  virtual ~ContentSource() = default;
  virtual Capabilities capabilities() const = 0;
  virtual PluginResult<SearchPage> search(HostContext& host, const SearchQuery& query) const = 0;
  virtual PluginResult<Project> project(HostContext& host, const std::string& project_id) const;
  virtual PluginResult<std::vector<Version>> versions(HostContext& host, const std::string& project_id,
                                                      bool include_changelog) const;
  virtual PluginResult<FilterChoices> filter_choices(HostContext& host) const;
  virtual PluginResult<VersionsByKey> identify(HostContext& host, const std::vector<FileIdentity>& files) const;
  // The newest version of each known file's project that fits the game.
  virtual PluginResult<VersionsByKey> latest_for(HostContext& host, const std::vector<FileIdentity>& files,
                                                 const std::string& game_version,
                                                 const std::optional<std::string>& loader) const;
  virtual PluginResult<std::vector<ProjectSummary>> project_summaries(
      HostContext& host, const std::vector<std::string>& project_ids) const;
  virtual PluginResult<std::string> changelog(HostContext& host, const std::string& project_id,
                                              const std::string& version_id) const;
  virtual PluginResult<std::vector<ResolvedFile>> resolve_files(HostContext& host,
                                                                const std::vector<VersionRef>& refs) const;
};

tervane_json::Enumeration<ProjectKind> json_enum(tervane_json::Tag<ProjectKind>);

}  // namespace tervane_plugin_api::content
