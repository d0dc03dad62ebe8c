// The discovery model: how the core describes catalogue content whichever source it came from —
// project kinds, versions with their files and dependencies, project summaries and
// descriptions, search pages and queries, and the tags a source offers as search filters.
// Plug-ins answer in the contract's records; conversions.hpp turns those into these.
//
// `Version` (also optional) and `ProjectSummary` have a stored JSON form kept by the
// recognition cache, so it is a file format: compact, keys in field order, every key written
// (absent values as null); reading takes keys in any order, skips unknown ones and refuses a
// missing required key, a repeated key, a wrong type or an unknown enumeration text.
//
//   auto text = to_json(version);                 // {"id":"abc","project_id":...}
//   auto again = version_from_json(text);         // std::expected<Version, JsonError>
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_json/error.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::content {

// Stored texts "modpack", "mod", "resource_pack", "shader".
enum class ProjectKind : std::uint8_t { modpack, mod, resource_pack, shader };
// Ordered from least to most stable.
enum class ReleaseChannel : std::uint8_t { Alpha, Beta, Release };
enum class DependencyKind : std::uint8_t { Required, Optional, Embedded, Incompatible, Other };
enum class TextFormat : std::uint8_t { Markdown, Html };
// The catalogue whose ids a source reads; no stored form.
enum class Catalog : std::uint8_t { Modrinth, CurseForge };

// "Modrinth" or "CurseForge".
std::string_view catalog_name(Catalog catalog) noexcept;
// The folder inside the game folder that holds the kind's files; none for a modpack, which
// becomes an instance of its own.
std::optional<std::string_view> content_folder(ProjectKind kind) noexcept;

struct VersionFile {
  std::string url{};
  std::string filename{};
  bool primary = false;
  std::uint64_t size = 0;  // 0: unknown, not empty
  std::optional<std::string> sha1{};
  std::optional<std::string> download_page{};
  bool operator==(const VersionFile&) const = default;
};

struct Dependency {
  std::optional<std::string> project_id;
  std::optional<std::string> version_id;
  DependencyKind kind = DependencyKind::Required;
  bool operator==(const Dependency&) const = default;
};

struct Version {
  std::string id;
  std::string project_id;
  std::string name;
  std::string number;
  ReleaseChannel channel = ReleaseChannel::Release;
  std::vector<std::string> game_versions;  // as the source spells them
  std::vector<std::string> loaders;        // as the source spells them
  std::string published;                   // RFC 3339, compared as text
  std::vector<VersionFile> files;
  std::vector<Dependency> dependencies;
  std::uint64_t downloads = 0;
  std::string changelog;
  TextFormat changelog_format = TextFormat::Markdown;

  // The file an install downloads: the first marked primary, else the first; none without files.
  const VersionFile* install_file() const noexcept;
  bool operator==(const Version&) const = default;
};

struct ProjectSummary {
  std::string id;
  std::string slug;
  std::string title;
  std::optional<ProjectKind> kind;
  std::optional<std::string> icon_url;
  std::optional<std::string> author;
  std::string page_url;
  bool operator==(const ProjectSummary&) const = default;
};

// Where a project runs: 0 client or server, 1 client and server, 2 client, 3 server,
// 4 singleplayer, 5 dedicated server.
enum class Environment : std::uint8_t { ClientOrServer, ClientAndServer, Client, Server, Singleplayer, DedicatedServer };

struct SearchHit {
  std::string id{};
  std::string title{};
  std::string summary{};
  std::string author{};
  std::string icon_url{};  // empty: none
  std::uint64_t downloads = 0;
  ProjectKind kind = ProjectKind::mod;
  std::vector<std::string> categories{};
  std::string slug{};  // the project's address at its source; the id where it has none
  std::vector<std::string> loaders{};
  std::string published{};  // RFC 3339
  std::string updated{};    // RFC 3339
  std::string page_url{};
  std::optional<std::uint64_t> followers{};
  bool website_only = false;
  std::optional<Environment> environment{};
  bool operator==(const SearchHit&) const = default;
};

struct SearchPage {
  std::vector<SearchHit> hits;
  std::uint64_t total = 0;
  bool operator==(const SearchPage&) const = default;
};

struct GalleryImage {
  std::string url;
  std::string title;
  std::string description;
  bool featured = false;
  std::string raw_url{};  // the full-size picture; `url` again when the source has none
  std::string created{};  // RFC 3339 as the source wrote it; may be empty or unreadable
  bool operator==(const GalleryImage&) const = default;
};

// Whether a project is needed on one side of the game.
enum class SideSupport : std::uint8_t { Required, Optional, Unsupported, Unknown };

struct ProjectLink {
  std::string label;
  std::string url;
  bool operator==(const ProjectLink&) const = default;
};

struct Project {
  std::string id;
  std::string slug;
  std::string title;
  std::string summary;
  std::string body;
  std::string author;
  std::string icon_url;
  std::string page_url;
  std::uint64_t downloads = 0;
  std::optional<std::uint64_t> followers{};  // none where the source counts no followers
  std::vector<std::string> categories;
  std::vector<ProjectLink> links;
  std::vector<GalleryImage> gallery;
  ProjectKind kind = ProjectKind::mod;
  TextFormat format = TextFormat::Markdown;  // markup of `body`
  std::vector<std::string> loaders{};        // as the source spells them
  std::vector<std::string> game_versions{};  // as the source spells them
  std::string published{};                   // RFC 3339 as the source wrote it, unparsed
  std::string updated{};
  SideSupport client_side = SideSupport::Unknown;
  SideSupport server_side = SideSupport::Unknown;
  std::optional<std::string> license{};
  bool website_only = false;  // the files may be downloaded only on the source's web site
  bool operator==(const Project&) const = default;
};

struct ResolvedFile {
  std::string project_id;
  std::string version_id;
  std::string filename;
  std::string url;  // empty: only offered on the source's web site
  std::uint64_t size = 0;
  std::optional<std::string> sha1;
  std::optional<std::string> download_page;
  bool operator==(const ResolvedFile&) const = default;
};

// Search tags: filter values a source offers, in the source's order (game versions newest first).
struct GameVersionTag {
  std::string version;
  std::string date;       // empty when the source gives none
  bool release = false;   // a release whatever `snapshot` says
  bool snapshot = false;  // neither flag: an old alpha or beta
  bool operator==(const GameVersionTag&) const = default;
};

struct LoaderTag {
  std::string name;
  // "mod", "modpack", "resourcepack", "shader" first, then the source's other type names.
  std::vector<std::string> kinds;
  bool operator==(const LoaderTag&) const = default;
};

struct CategoryTag {
  std::string id;  // the value a search sends back
  std::string name;
  std::string header;
  ProjectKind kind = ProjectKind::mod;
  bool operator==(const CategoryTag&) const = default;
};

struct Filters {
  std::vector<CategoryTag> categories;
  std::vector<GameVersionTag> game_versions;
  std::vector<LoaderTag> loaders;
  bool operator==(const Filters&) const = default;
};

// One chosen filter value; blank values (only white space) count as not picked.
struct Pick {
  std::string value;
  bool exclude = false;
  bool any = false;  // belongs to the any-of group
  bool operator==(const Pick&) const = default;
};

enum class License : std::uint8_t { OpenSource, Closed };

// The discovery model's search query. `sort` is numbered as SortIndex (client.hpp).
struct SearchRequest {
  std::string text;
  std::vector<std::string> game_versions;
  std::vector<Pick> loaders;
  std::vector<Pick> categories;
  std::vector<std::string> excluded_projects;
  std::vector<std::string> excluded_disclosures;
  std::vector<std::string> excluded_project_types;
  std::uint32_t page = 0;
  std::uint32_t page_size = 20;
  bool client_side = false;
  bool server_side = false;
  std::optional<License> license;
  ProjectKind kind = ProjectKind::mod;
  std::uint8_t sort = 0;
  bool operator==(const SearchRequest&) const = default;
};

tervane_json::Enumeration<ProjectKind> json_enum(tervane_json::Tag<ProjectKind>);
tervane_json::Enumeration<ReleaseChannel> json_enum(tervane_json::Tag<ReleaseChannel>);
tervane_json::Enumeration<DependencyKind> json_enum(tervane_json::Tag<DependencyKind>);
tervane_json::Enumeration<TextFormat> json_enum(tervane_json::Tag<TextFormat>);
tervane_json::Record<VersionFile> json_record(tervane_json::Tag<VersionFile>);
tervane_json::Record<Dependency> json_record(tervane_json::Tag<Dependency>);
tervane_json::Record<Version> json_record(tervane_json::Tag<Version>);
tervane_json::Record<ProjectSummary> json_record(tervane_json::Tag<ProjectSummary>);

// The stored forms. Writing cannot fail for these records.
std::string to_json(const Version& version);
std::string to_json(const std::optional<Version>& version);  // "null" when absent
std::string to_json(const ProjectSummary& summary);
std::expected<Version, tervane_json::JsonError> version_from_json(std::string_view text);
std::expected<std::optional<Version>, tervane_json::JsonError> optional_version_from_json(std::string_view text);
std::expected<ProjectSummary, tervane_json::JsonError> summary_from_json(std::string_view text);

}  // namespace tervane_core::content
