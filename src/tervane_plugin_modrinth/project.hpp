// Modrinth projects: the full description with its gallery and owner, and short summaries of
// many projects at once with the authors their teams name.
//
//   auto detail = project(host, origins, "AANobbMI");              // project, then its members
//   auto rows = project_summaries(host, origins, {"A1", "B2"});    // projects, then their teams
//
// The author is the member the answer marks as owner ("is_owner", or the role "owner" with ASCII
// case ignored), else the first member: roles are free text ("Project Lead") and most answers
// name no owner. A failed members or teams read leaves the author out rather than failing the
// answer. Page links carry the slug (or
// the id) as one encoded path segment.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tervane_json/record.hpp"
#include "tervane_plugin_modrinth/modrinth.hpp"

namespace tervane_plugin_modrinth::project {

using namespace modrinth;

struct RawLicense {
  std::optional<std::string> id;
  std::optional<std::string> name;
};

struct RawGallery {
  std::optional<std::string> url;
  std::optional<std::string> raw_url;
  std::optional<std::string> title;
  std::optional<std::string> description;
  bool featured = false;
  std::int64_t ordering = 0;
  std::string created;
};

struct RawProject {
  std::optional<std::string> id;
  std::optional<std::string> slug;
  std::optional<std::string> title;
  std::string description;
  std::string body;
  std::optional<std::string> project_type;
  std::vector<std::string> categories;
  std::vector<std::string> loaders;
  std::uint64_t downloads = 0;
  std::uint64_t followers = 0;
  std::string published;
  std::string updated;
  std::optional<std::string> client_side;
  std::optional<std::string> server_side;
  std::optional<RawLicense> license;
  std::optional<std::string> source_url;
  std::optional<std::string> issues_url;
  std::optional<std::string> wiki_url;
  std::optional<std::string> discord_url;
  std::vector<RawGallery> gallery;
  std::optional<std::string> icon_url;
  std::vector<std::string> game_versions;
};

struct RawUser {
  std::optional<std::string> username;
};

struct RawMember {
  std::string role;
  std::optional<bool> is_owner;
  std::optional<RawUser> user;
  std::optional<std::string> team_id;
};

struct RawSummary {
  std::optional<std::string> id;
  std::optional<std::string> slug;
  std::optional<std::string> title;
  std::optional<std::string> project_type;
  std::optional<std::string> icon_url;
  std::optional<std::string> team;
};

tervane_json::Record<RawLicense> json_record(tervane_json::Tag<RawLicense>);
tervane_json::Record<RawGallery> json_record(tervane_json::Tag<RawGallery>);
tervane_json::Record<RawProject> json_record(tervane_json::Tag<RawProject>);
tervane_json::Record<RawUser> json_record(tervane_json::Tag<RawUser>);
tervane_json::Record<RawMember> json_record(tervane_json::Tag<RawMember>);
tervane_json::Record<RawSummary> json_record(tervane_json::Tag<RawSummary>);

// Without the author, which only the members tell. "project has no id" / "project has no
// supported type" for answers that cannot be shown.
PluginResult<content::Project> decode_project(const Origins& origins, const Bytes& body);
// Featured pictures first, then by ordering; entries without a usable URL are left out, and
// a blank full-size address falls back on the shown one.
std::vector<content::GalleryImage> gallery_from_raw(std::vector<RawGallery> raw);
// The owner, else the first member.
PluginResult<std::optional<std::string>> decode_owner(const Bytes& body);
// Team id to author: the owner, else the first member.
PluginResult<std::map<std::string, std::string>> decode_team_authors(const Bytes& body);
std::vector<content::ProjectSummary> decode_project_summaries(const Origins& origins, std::vector<RawSummary> raw);
// The ids as a compact JSON array, form-encoded for a query value; none for text that is not
// UTF-8.
std::optional<std::string> encoded_list(const std::vector<std::string>& ids);

PluginResult<content::Project> project(HostContext& host, const Origins& origins, const std::string& id);
PluginResult<std::vector<content::ProjectSummary>> project_summaries(HostContext& host, const Origins& origins,
                                                                     const std::vector<std::string>& ids);

}  // namespace tervane_plugin_modrinth::project
