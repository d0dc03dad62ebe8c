/*
 * Turns Modrinth's project answers into the host's content types. JSON is first decoded into the
 * Raw structs through the json_record tables, and the decode_ functions then check and convert
 * those, so they can be tested without a network. project() and project_summaries() add the
 * requests: the projects come first and their failure fails the call, then the members or teams,
 * whose failure only leaves the author empty. Nothing is kept between calls.
 */
#include "tervane_plugin_modrinth/project.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "tervane_plugin_modrinth/protocol.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_plugin_modrinth::project {

tervane_json::Record<RawLicense> json_record(tervane_json::Tag<RawLicense>) {
  using namespace tervane_json;
  return Record<RawLicense>("struct RawLicense", ObjectOnly)
      .field("id", &RawLicense::id)
      .field("name", &RawLicense::name);
}

// An entry without ordering counts as 0, so it sorts after negative values and before positive
// ones.
tervane_json::Record<RawGallery> json_record(tervane_json::Tag<RawGallery>) {
  using namespace tervane_json;
  return Record<RawGallery>("struct RawGallery", ObjectOnly)
      .field("url", &RawGallery::url)
      .field("raw_url", &RawGallery::raw_url)
      .field("title", &RawGallery::title)
      .field("description", &RawGallery::description)
      .field("featured", &RawGallery::featured, Default)
      .field("ordering", &RawGallery::ordering, Default)
      .field("created", &RawGallery::created, Default);
}

// Fields marked Default may be missing but not null: "description": null refuses the whole answer.
// The std::optional fields accept both, and decode_project decides which of them it cannot do
// without.
tervane_json::Record<RawProject> json_record(tervane_json::Tag<RawProject>) {
  using namespace tervane_json;
  return Record<RawProject>("struct RawProject", ObjectOnly)
      .field("id", &RawProject::id)
      .field("slug", &RawProject::slug)
      .field("title", &RawProject::title)
      .field("description", &RawProject::description, Default)
      .field("body", &RawProject::body, Default)
      .field("project_type", &RawProject::project_type)
      .field("categories", &RawProject::categories, Default)
      .field("loaders", &RawProject::loaders, Default)
      .field("downloads", &RawProject::downloads, Default)
      .field("followers", &RawProject::followers, Default)
      .field("published", &RawProject::published, Default)
      .field("updated", &RawProject::updated, Default)
      .field("client_side", &RawProject::client_side)
      .field("server_side", &RawProject::server_side)
      .field("license", &RawProject::license)
      .field("source_url", &RawProject::source_url)
      .field("issues_url", &RawProject::issues_url)
      .field("wiki_url", &RawProject::wiki_url)
      .field("discord_url", &RawProject::discord_url)
      .field("gallery", &RawProject::gallery, Default)
      .field("icon_url", &RawProject::icon_url)
      .field("game_versions", &RawProject::game_versions, Default);
}

tervane_json::Record<RawUser> json_record(tervane_json::Tag<RawUser>) {
  using namespace tervane_json;
  return Record<RawUser>("struct RawUser", ObjectOnly).field("username", &RawUser::username);
}

// The role also accepts null, which reads as an empty string. Such a member can still be the
// author by its is_owner flag or by being first.
tervane_json::Record<RawMember> json_record(tervane_json::Tag<RawMember>) {
  using namespace tervane_json;
  return Record<RawMember>("struct RawMember", ObjectOnly)
      .field("role", &RawMember::role, Default | NullDefault)
      .field("is_owner", &RawMember::is_owner)
      .field("user", &RawMember::user)
      .field("team_id", &RawMember::team_id);
}

// All fields are optional, so a record that lacks some of them does not spoil the list;
// decode_project_summaries drops the ones it cannot use.
tervane_json::Record<RawSummary> json_record(tervane_json::Tag<RawSummary>) {
  using namespace tervane_json;
  return Record<RawSummary>("struct RawSummary", ObjectOnly)
      .field("id", &RawSummary::id)
      .field("slug", &RawSummary::slug)
      .field("title", &RawSummary::title)
      .field("project_type", &RawSummary::project_type)
      .field("icon_url", &RawSummary::icon_url)
      .field("team", &RawSummary::team);
}

namespace {

// filled() accepts a string of spaces and shown() does not. IDs, slugs and icons are tested with
// the first, gallery addresses and project links with the second.
bool filled(const std::optional<std::string>& text) { return text && !text->empty(); }
bool shown(const std::optional<std::string>& text) { return text && !tervane_text::is_blank(*text); }

// Exact words only: "Required" is not a side the API writes.
content::SideSupport side_support(const std::optional<std::string>& text) {
  if (!text) return content::SideSupport::Unknown;
  if (*text == "required") return content::SideSupport::Required;
  if (*text == "optional") return content::SideSupport::Optional;
  if (*text == "unsupported") return content::SideSupport::Unsupported;
  // Words not listed above, "unknown" among them, end here, so a new word from the API does not
  // fail the project.
  return content::SideSupport::Unknown;
}

// Either sign is enough: a member with is_owner false and the role "Owner" still counts as the
// owner.
bool is_owner(const RawMember& member) {
  return member.is_owner.value_or(false) || tervane_text::equals_ignoring_ascii_case(member.role, "owner");
}

// The member shown as the author: the one marked as owner, else the first.
const RawMember* author_of(const std::vector<RawMember>& team) {
  // Null is returned for an empty team and in no other case. The pointer refers into the given
  // vector, which must outlive it.
  if (team.empty()) return nullptr;
  auto owner = std::ranges::find_if(team, is_owner);
  return owner == team.end() ? &team.front() : &*owner;
}

// None when the member has no user or the user no name. The author is chosen before this is asked,
// so an owner without a name is not replaced by the next member.
std::optional<std::string> username(const RawMember& member) {
  if (!member.user) return std::nullopt;
  return member.user->username;
}

// The page link of a project, by its slug when that can be a path segment, else by its id.
std::optional<std::string> link(const Origins& origins, std::optional<content::ProjectKind> kind,
                                const std::string& slug, const std::string& id) {
  // page_url gives nothing for a slug such as "..", and the ID is tried next. Without a kind the
  // link uses the general form, as in /project/A.
  if (auto url = page_url(origins, kind, slug)) return url;
  return page_url(origins, kind, id);
}

}  // namespace

std::vector<content::GalleryImage> gallery_from_raw(std::vector<RawGallery> raw) {
  std::vector<content::GalleryImage> out;
  for (auto& entry : raw) {
    if (!shown(entry.url)) continue;
    // Made before the address is moved out below. The fallback copies entry.url because the image
    // still needs it as its own url.
    std::string full = shown(entry.raw_url) ? std::move(*entry.raw_url) : *entry.url;
    out.push_back(content::GalleryImage{.url = std::move(*entry.url),
                                        .title = std::move(entry.title).value_or(""),
                                        .description = std::move(entry.description).value_or(""),
                                        .featured = entry.featured,
                                        .raw_url = std::move(full),
                                        .created = std::move(entry.created),
                                        .ordering = entry.ordering});
  }
  // Featured entries lead whatever their ordering: a (1), b (featured, 5) and c (-1) come out as
  // b, c, a. The sort is stable, so entries that tie keep the order of the answer.
  std::ranges::stable_sort(out, [](const content::GalleryImage& a, const content::GalleryImage& b) {
    if (a.featured != b.featured) return a.featured;
    return a.ordering < b.ordering;
  });
  return out;
}

PluginResult<content::Project> decode_project(const Origins& origins, const Bytes& body) {
  auto raw = protocol::decode<RawProject>(body);
  if (!raw) return std::unexpected(raw.error());
  if (!filled(raw->id)) return std::unexpected(unusable_answer("project has no id"));
  // The type must be one that kind_from_name knows as written; "Mod" is refused. A full
  // description needs a kind, unlike a summary row, which may go without.
  auto kind = raw->project_type ? kind_from_name(*raw->project_type) : std::nullopt;
  if (!kind) return std::unexpected(unusable_answer("project has no supported type"));
  content::Project out;
  out.id = *raw->id;
  out.slug = filled(raw->slug) ? *raw->slug : out.id;
  // The fallback to the ID affects the link alone; out.slug keeps what the answer gave.
  auto page = link(origins, kind, out.slug, out.id);
  // Reached when neither the slug nor the ID can be a path segment, for instance with the ID "..".
  if (!page) return std::unexpected(unusable_answer("project has no id"));
  out.page_url = std::move(*page);
  out.title = std::move(raw->title).value_or("");
  out.summary = std::move(raw->description);
  out.body = std::move(raw->body);
  out.kind = *kind;
  out.categories = std::move(raw->categories);
  out.loaders = std::move(raw->loaders);
  out.game_versions = std::move(raw->game_versions);
  out.downloads = raw->downloads;
  out.followers = raw->followers;
  out.published = std::move(raw->published);
  out.updated = std::move(raw->updated);
  out.client_side = side_support(raw->client_side);
  out.server_side = side_support(raw->server_side);
  // An empty name with the ID "MIT" gives "MIT". With neither given the licence stays unset, while
  // an empty ID is passed on as an empty string.
  if (raw->license) {
    // The name when it says something, else the id as given.
    out.license = filled(raw->license->name) ? std::move(raw->license->name) : std::move(raw->license->id);
  }
  if (filled(raw->icon_url)) out.icon_url = std::move(*raw->icon_url);
  // The pointers refer into raw so that the loop can move the strings out. The order here is the
  // order of the links in the result, and the addresses keep any spaces around them.
  const std::pair<const char*, std::optional<std::string>*> links[] = {{"source", &raw->source_url},
                                                                       {"issues", &raw->issues_url},
                                                                       {"wiki", &raw->wiki_url},
                                                                       {"discord", &raw->discord_url}};
  for (auto [label, url] : links)
    if (shown(*url)) out.links.push_back(content::ProjectLink{label, std::move(**url)});
  out.gallery = gallery_from_raw(std::move(raw->gallery));
  return out;
}

// Three outcomes: an error when the answer cannot be decoded, success without a value when the
// team is empty or the chosen member has no name, and otherwise the name.
PluginResult<std::optional<std::string>> decode_owner(const Bytes& body) {
  auto members = protocol::decode<std::vector<RawMember>>(body);
  if (!members) return std::unexpected(members.error());
  const RawMember* author = author_of(*members);
  if (author == nullptr) return std::optional<std::string>{};
  return username(*author);
}

PluginResult<std::map<std::string, std::string>> decode_team_authors(const Bytes& body) {
  auto teams = protocol::decode<std::vector<std::vector<RawMember>>>(body);
  if (!teams) return std::unexpected(teams.error());
  std::map<std::string, std::string> out;
  for (const auto& team : *teams) {
    // The answer is a list of teams, each a list of members, and the team ID stands on the
    // members. The first one that carries it speaks for the whole team, whoever becomes the
    // author.
    auto with_id = std::ranges::find_if(team, [](const RawMember& member) { return member.team_id.has_value(); });
    // This also skips empty teams, which is what makes it valid to dereference author_of(team) on
    // the next line.
    if (with_id == team.end()) continue;
    if (auto name = username(*author_of(team))) out.insert_or_assign(*with_id->team_id, std::move(*name));
  }
  return out;
}

std::vector<content::ProjectSummary> decode_project_summaries(const Origins& origins, std::vector<RawSummary> raw) {
  std::vector<content::ProjectSummary> out;
  for (auto& record : raw) {
    if (!filled(record.id)) continue;
    content::ProjectSummary row;
    row.id = std::move(*record.id);
    // record.id has already been moved from, so the fallback must read row.id.
    row.slug = filled(record.slug) ? std::move(*record.slug) : row.id;
    // An unknown type does not drop the row: a "plugin" project stays in the list without a kind.
    // Rows are dropped for a missing or empty ID, or when no link can be built.
    row.kind = record.project_type ? kind_from_name(*record.project_type) : std::nullopt;
    auto page = link(origins, row.kind, row.slug, row.id);
    if (!page) continue;
    row.page_url = std::move(*page);
    row.title = std::move(record.title).value_or("");
    if (filled(record.icon_url)) row.icon_url = std::move(record.icon_url);
    out.push_back(std::move(row));
  }
  return out;
}

// The text is encoded twice: A1 and B2 become ["A1","B2"] and then %5B%22A1%22%2C%22B2%22%5D. Form
// encoding writes a space as "+", so the result belongs in a query and not in a path.
std::optional<std::string> encoded_list(const std::vector<std::string>& ids) {
  auto text = tervane_json::write_compact(ids);
  if (!text) return std::nullopt;
  return form_encode(*text);
}

// The ID is encoded first, so one that cannot be a segment costs no request. The members are asked
// for only once the project has decoded, under the same encoded ID.
PluginResult<content::Project> project(HostContext& host, const Origins& origins, const std::string& id) {
  auto encoded = segment(id);
  if (!encoded) return std::unexpected(encoded.error());
  auto body = get(host, v2_url(origins, "project/" + *encoded));
  if (!body) return std::unexpected(body.error());
  auto out = decode_project(origins, *body);
  if (!out) return out;
  // The owner is a nicety: a project whose team cannot be read is shown without one.
  if (auto members = get(host, v2_url(origins, fmt::format("project/{}/members", *encoded))))
    if (auto owner = decode_owner(*members); owner && *owner) out->author = std::move(**owner);
  return out;
}

// Rows come back in the order of the answer, not of ids, and an ID the answer does not mention has
// no row. Callers must match rows by ID, not by position.
PluginResult<std::vector<content::ProjectSummary>> project_summaries(HostContext& host, const Origins& origins,
                                                                     const std::vector<std::string>& ids) {
  if (ids.empty()) return std::vector<content::ProjectSummary>{};
  auto list = encoded_list(ids);
  // One ID that cannot be written as JSON refuses the whole list.
  if (!list) return std::unexpected(invalid_id());
  auto body = get(host, v2_url(origins, "projects?ids=" + *list));
  if (!body) return std::unexpected(body.error());
  auto raw = protocol::decode<std::vector<RawSummary>>(*body);
  if (!raw) return std::unexpected(raw.error());

  // Must be filled before raw is moved into decode_project_summaries below, since the rows do not
  // carry the team.
  std::map<std::string, std::string> teams_of;
  for (const auto& record : *raw)
    if (record.id && record.team) teams_of.insert_or_assign(*record.id, *record.team);
  auto rows = decode_project_summaries(origins, std::move(*raw));

  // The set removes repeats, so projects that share a team ask for it once: T1, T1 and T2 become
  // T1 and T2. Its sorted order also makes the URL independent of the order of the answer.
  std::set<std::string> team_ids;
  for (const auto& [project_id, team] : teams_of) team_ids.insert(team);
  if (team_ids.empty()) return rows;
  // Stays empty when encoding, request or decoding fails, and the rows are then returned without
  // authors.
  std::map<std::string, std::string> authors;
  if (auto teams = encoded_list({team_ids.begin(), team_ids.end()}))
    if (auto answer = get(host, v2_url(origins, "teams?ids=" + *teams)))
      if (auto decoded = decode_team_authors(*answer)) authors = std::move(*decoded);
  // Joins in two steps, from project ID to team ID and from team ID to author. A gap in either
  // leaves that row's author unset.
  for (auto& row : rows) {
    auto team = teams_of.find(row.id);
    if (team == teams_of.end()) continue;
    if (auto author = authors.find(team->second); author != authors.end()) row.author = author->second;
  }
  return rows;
}

}  // namespace tervane_plugin_modrinth::project
