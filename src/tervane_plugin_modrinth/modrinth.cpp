/*
 * Builds Modrinth URLs, judges HTTP answers, describes what the source can do and hands content
 * operations to the modules that carry them out. A request made with get goes to the host and then
 * through response, which yields a body or an error; the errors built here are network failures.
 * The class holds nothing but the origins, which its operations pass on, so an instance carries
 * nothing from one call to the next.
 */
#include "tervane_plugin_modrinth/modrinth.hpp"

#include <limits>

#include <fmt/format.h>

#include "tervane_plugin_modrinth/project.hpp"
#include "tervane_plugin_modrinth/search.hpp"
#include "tervane_plugin_modrinth/tags.hpp"
#include "tervane_plugin_modrinth/updates.hpp"
#include "tervane_plugin_modrinth/versions.hpp"

namespace tervane_plugin_modrinth::modrinth {

using tervane_plugin_api::plugin::Permission;
using tervane_plugin_api::plugin::Words;

// No Modrinth project or version has such an id: answered as the service answers an unknown one,
// so an id read from a damaged record does not stop the source for the rest of the run.
PluginError invalid_id() { return PluginError::network_failure("invalid Modrinth ID"); }

PluginError unusable_answer(std::string_view message) { return PluginError::network_failure(std::string(message)); }

PluginError unexpected_answer(std::string_view reason) {
  return unusable_answer(fmt::format("unexpected Modrinth answer: {}", reason));
}

// Statuses 200 to 299 become 0 to 99 and pass; 300 becomes 100 and fails, and 199 wraps to 65535.
// A redirect status that reaches this point is therefore an error, and the body of a failed answer
// is dropped.
PluginResult<Bytes> response(const FetchResponse& answer) {
  // Unsigned arithmetic: statuses below 200 wrap around and fail the same test.
  if (static_cast<std::uint16_t>(answer.status - 200) < 100) return answer.body;
  return std::unexpected(PluginError::network_failure(fmt::format("Modrinth returned HTTP {}", answer.status)));
}

PluginResult<Bytes> get(HostContext& host, std::string url) {
  FetchRequest request;
  request.url = std::move(url);
  auto answer = host.request(request);
  if (!answer) return std::unexpected(answer.error());
  return response(*answer);
}

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

bool ascii_alnum(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Splits the byte into its high and low four bits, one digit each: 0xC3 gives "%C3". The parameter
// is unsigned because a negative char would index outside the digits.
void percent(std::string& out, unsigned char c) {
  out += '%';
  out += hex_digits[c >> 4];
  out += hex_digits[c & 0xF];
}

}  // namespace

// The dot names are refused, not encoded, because dots are unreserved and URL handling resolves
// such segments as the current or parent path. A longer run such as "..." passes. "a/b" becomes
// "a%2Fb", so a slash in an id cannot start a new segment.
PluginResult<std::string> segment(std::string_view id) {
  if (id.empty() || id == "." || id == "..") return std::unexpected(invalid_id());
  std::string out;
  out.reserve(id.size());
  for (unsigned char c : id) {
    if (ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
      out += static_cast<char>(c);
    else
      percent(out, c);
  }
  return out;
}

std::string v2_url(const Origins& origins, std::string_view path) { return fmt::format("{}/v2/{}", origins.api, path); }

// These words are matched by kind_from_name, placed in page links and, with an "s" added, used in
// a kind's web base, so changing one changes all three.
std::string_view kind_name(content::ProjectKind kind) noexcept {
  switch (kind) {
    case content::ProjectKind::Mod: return "mod";
    case content::ProjectKind::Modpack: return "modpack";
    case content::ProjectKind::ResourcePack: return "resourcepack";
    case content::ProjectKind::Shader: return "shader";
  }
  return "mod";
}

// Searches through kind_name instead of a second table, so the two directions cannot disagree. The
// match is exact, case included: "Mod" gives none. A new kind must join this list to be found.
std::optional<content::ProjectKind> kind_from_name(std::string_view word) noexcept {
  for (auto kind : {content::ProjectKind::Mod, content::ProjectKind::Modpack, content::ProjectKind::ResourcePack,
                    content::ProjectKind::Shader})
    if (kind_name(kind) == word) return kind;
  return std::nullopt;
}

std::optional<std::string> page_url(const Origins& origins, std::optional<content::ProjectKind> kind,
                                    std::string_view slug) {
  // The error from segment is dropped here: a link that cannot be built is an absent value, not a
  // failed operation.
  auto encoded = segment(slug);
  if (!encoded) return std::nullopt;
  return fmt::format("{}/{}/{}", origins.site, kind ? kind_name(*kind) : "project", *encoded);
}

content::Capabilities capabilities(const Origins& origins) {
  using content::ProjectKind;
  using content::Sort;
  // The largest 32-bit count, so in practice no limit on picks or game versions.
  constexpr auto all = std::numeric_limits<std::uint32_t>::max();
  const content::PickSupport picks{.max_picks = all, .exclusions = true, .match_any = true, .match_all = true};
  content::Capabilities out;
  for (auto kind : {ProjectKind::Mod, ProjectKind::Modpack, ProjectKind::ResourcePack, ProjectKind::Shader}) {
    // The environment filter is offered for mods and modpacks, not for resource packs or shaders;
    // loaders are withheld from resource packs alone.
    const bool sided = kind == ProjectKind::Mod || kind == ProjectKind::Modpack;
    out.kinds.push_back(
        content::KindSupport{.sorts = {Sort::Relevance, Sort::Downloads, Sort::Follows, Sort::Newest, Sort::Updated},
                             .web_base = fmt::format("{}/{}s", origins.site, kind_name(kind)),
                             .categories = picks,
                             .loaders = kind == ProjectKind::ResourcePack ? std::nullopt : std::optional(picks),
                             .max_game_versions = all,
                             .environment = sided,
                             .open_source = true,
                             .exclude_projects = true,
                             .exclude_disclosures = true,
                             .exclude_kinds = true,
                             .kind = kind});
  }
  out.fingerprints = {content::FingerprintKind::Sha1};
  out.flavour = 0;  // Markdown
  out.catalog = content::Catalog::Modrinth;
  return out;
}

Manifest Modrinth::manifest() const {
  // The grant names the API host alone: scheme, port and path are not part of it.
  std::string_view host = origins_.api;
  // The scheme is cut first because its colon would otherwise end the host too early. What is
  // left, such as "localhost:8080", then ends at the first colon or slash; with neither, substr
  // keeps the whole text.
  if (auto scheme = host.find("://"); scheme != std::string_view::npos) host.remove_prefix(scheme + 3);
  host = host.substr(0, host.find_first_of(":/"));
  Manifest manifest;
  manifest.id = std::string(plugin_id);
  manifest.name = Words{"Modrinth", "Modrinth"};
  manifest.description = Words{"查找、安装和更新 Mod、整合包、资源包与光影。",
                               "Find, install and update mods, modpacks, resource packs and shaders."};
  manifest.version = "0.2.4";
  manifest.permissions.push_back(Permission{Permission::Network{{std::string(host)}}});
  manifest.api_version = 1;
  manifest.enabled_by_default = true;
  return manifest;
}

content::Capabilities Modrinth::capabilities() const { return modrinth::capabilities(origins_); }

PluginResult<content::SearchPage> Modrinth::search(HostContext& host, const content::SearchQuery& query) const {
  return search::search(host, origins_, query);
}

PluginResult<content::Project> Modrinth::project(HostContext& host, const std::string& project_id) const {
  return project::project(host, origins_, project_id);
}

PluginResult<std::vector<content::Version>> Modrinth::versions(HostContext& host, const std::string& project_id,
                                                               bool include_changelog) const {
  return versions::versions(host, origins_, project_id, include_changelog);
}

PluginResult<content::FilterChoices> Modrinth::filter_choices(HostContext& host) const {
  return tags::filter_choices(host, origins_);
}

PluginResult<content::VersionsByKey> Modrinth::identify(HostContext& host,
                                                        const std::vector<content::FileIdentity>& files) const {
  // Asks by file alone: no compatibility is given, while latest_for passes a game version and an
  // optional loader.
  return updates::identify(host, origins_, files, std::nullopt);
}

PluginResult<content::VersionsByKey> Modrinth::latest_for(HostContext& host,
                                                          const std::vector<content::FileIdentity>& files,
                                                          const std::string& game_version,
                                                          const std::optional<std::string>& loader) const {
  return updates::latest_for(host, origins_, files, updates::Compatibility{game_version, loader});
}

PluginResult<std::vector<content::ProjectSummary>> Modrinth::project_summaries(
    HostContext& host, const std::vector<std::string>& project_ids) const {
  return project::project_summaries(host, origins_, project_ids);
}

PluginResult<std::string> Modrinth::changelog(HostContext& host, const std::string& project_id,
                                              const std::string& version_id) const {
  // The version record is read for its changelog alone; the text is moved out because the record
  // ends with this call.
  auto version = versions::read_version(host, origins_, content::VersionRef{project_id, version_id});
  if (!version) return std::unexpected(version.error());
  return std::move(version->changelog);
}

}  // namespace tervane_plugin_modrinth::modrinth
