/*
 * Decodes version records and turns them into the versions the rest of the plug-in works with. The
 * public calls all pass their records through version_from_raw, which decides whether a version is
 * usable and clears references that could not be put in a request. The map and list readers
 * quietly leave out unusable versions, while read_version, asked for one in particular, reports an
 * error instead. Identifiers given by a caller go through segment before they are placed in a URL,
 * so a bad one fails before anything is sent.
 */
#include "tervane_plugin_modrinth/versions.hpp"

#include <fmt/format.h>

#include "tervane_plugin_modrinth/protocol.hpp"
#include "tervane_plugin_modrinth/query.hpp"

namespace tervane_plugin_modrinth::versions {

// The URL and file name may be missing without failing the decode. version_from_raw then skips
// that one file, so the version can still be used through its other files.
tervane_json::Record<RawFile> json_record(tervane_json::Tag<RawFile>) {
  using namespace tervane_json;
  return Record<RawFile>("struct RawFile", ObjectOnly)
      .field("url", &RawFile::url)
      .field("filename", &RawFile::filename)
      .field("primary", &RawFile::primary, Default)
      .field("size", &RawFile::size, Default)
      .field("hashes", &RawFile::hashes, Default);
}

tervane_json::Record<RawDependency> json_record(tervane_json::Tag<RawDependency>) {
  using namespace tervane_json;
  return Record<RawDependency>("struct RawDependency", ObjectOnly)
      .field("project_id", &RawDependency::project_id)
      .field("version_id", &RawDependency::version_id)
      .field("dependency_type", &RawDependency::dependency_type, Default);
}

// A missing identifier is accepted here and rejected in version_from_raw, so one such record in a
// list does not cost the others.
tervane_json::Record<RawVersion> json_record(tervane_json::Tag<RawVersion>) {
  using namespace tervane_json;
  return Record<RawVersion>("struct RawVersion", ObjectOnly)
      .field("id", &RawVersion::id)
      .field("project_id", &RawVersion::project_id)
      .field("name", &RawVersion::name, Default)
      .field("version_number", &RawVersion::version_number, Default)
      .field("version_type", &RawVersion::version_type, Default)
      .field("game_versions", &RawVersion::game_versions, Default)
      .field("loaders", &RawVersion::loaders, Default)
      .field("date_published", &RawVersion::date_published, Default)
      .field("downloads", &RawVersion::downloads, Default)
      .field("files", &RawVersion::files, Default)
      .field("dependencies", &RawVersion::dependencies, Default)
      .field("changelog", &RawVersion::changelog);
}

namespace {

// Anything but "alpha" and "beta", including a missing type, counts as a release. An update search
// for such a version therefore begins with releases alone.
content::ReleaseChannel channel(std::string_view type) {
  if (type == "alpha") return content::ReleaseChannel::Alpha;
  if (type == "beta") return content::ReleaseChannel::Beta;
  return content::ReleaseChannel::Release;
}

// Other takes the missing and unknown types, so such a dependency is kept with its identifiers
// rather than dropped.
content::DependencyKind dependency_kind(std::string_view type) {
  if (type == "required") return content::DependencyKind::Required;
  if (type == "optional") return content::DependencyKind::Optional;
  if (type == "embedded") return content::DependencyKind::Embedded;
  if (type == "incompatible") return content::DependencyKind::Incompatible;
  return content::DependencyKind::Other;
}

// Treats an absent value and an empty string alike.
bool filled(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// Consumes the record, moving its strings out, so callers must not read it afterwards. Gives
// nothing when the identifier is unusable or no file has both a URL and a name.
std::optional<content::Version> version_from_raw(RawVersion&& raw) {
  // A version that cannot be named in a request (its changelog) is none, as for dependencies.
  if (!filled(raw.id) || !segment(*raw.id)) return std::nullopt;
  content::Version out;
  for (auto& file : raw.files) {
    if (!filled(file.url) || !filled(file.filename)) continue;
    std::optional<std::string> sha1;
    // Absence of a SHA-1 does not rule the file out: the member stays unset. Hashes of other kinds
    // are ignored.
    if (auto found = file.hashes.find("sha1"); found != file.hashes.end()) sha1 = std::move(found->second);
    out.files.push_back(content::VersionFile{.url = std::move(*file.url),
                                             .filename = std::move(*file.filename),
                                             .primary = file.primary,
                                             .size = file.size,
                                             .sha1 = std::move(sha1),
                                             .download_page = std::nullopt});
  }
  // Decided after filtering, so a version whose files were all skipped counts the same as one
  // listing none.
  if (out.files.empty()) return std::nullopt;
  out.id = std::move(*raw.id);
  // From here on an empty string means that no project is known, and the check below uses the same
  // value for one that cannot be used.
  out.project_id = std::move(raw.project_id).value_or("");
  // The project becomes the installed file's project, which the game's searches leave out and
  // its page asks about: one that cannot be named there is none, as for dependencies.
  if (!out.project_id.empty() && (!segment(out.project_id) || !query::quotable(out.project_id))) out.project_id.clear();
  out.name = std::move(raw.name);
  out.number = std::move(raw.version_number);
  out.channel = channel(raw.version_type);
  out.game_versions = std::move(raw.game_versions);
  out.loaders = std::move(raw.loaders);
  out.published = std::move(raw.date_published);
  for (auto& dependency : raw.dependencies) {
    // A project that cannot be named in a request is none: asking about it would be refused as
    // the caller's fault and stop the source.
    if (dependency.project_id && !segment(*dependency.project_id)) dependency.project_id.reset();
    // The dependency is kept even when its project was cleared above, since it may still name a
    // version.
    out.dependencies.push_back(content::Dependency{std::move(dependency.project_id), std::move(dependency.version_id),
                                                   dependency_kind(dependency.dependency_type)});
  }
  out.downloads = raw.downloads;
  // An absent changelog and an empty one can no longer be told apart after this.
  out.changelog = std::move(raw.changelog).value_or("");
  return out;
}

// Keys are passed on exactly as received, so a caller comparing hashes has to settle their case
// itself. A key whose version is unusable vanishes, which the caller sees as no answer for it.
PluginResult<std::map<std::string, content::Version>> decode_version_map(const Bytes& body) {
  auto raw = protocol::decode<std::map<std::string, RawVersion>>(body);
  if (!raw) return std::unexpected(raw.error());
  std::map<std::string, content::Version> out;
  for (auto& [key, record] : *raw)
    if (auto version = version_from_raw(std::move(record))) out.emplace(key, std::move(*version));
  return out;
}

// Fetches one version and accepts it only if it is the one the reference names. Failures of the
// request, the decoding and the conversion are returned separately.
PluginResult<content::Version> read_version(HostContext& host, const Origins& origins, const content::VersionRef& ref) {
  auto id = segment(ref.version_id);
  if (!id) return std::unexpected(id.error());
  auto body = get(host, v2_url(origins, "version/" + *id));
  if (!body) return std::unexpected(body.error());
  auto raw = protocol::decode<RawVersion>(*body);
  if (!raw) return std::unexpected(raw.error());
  auto version = version_from_raw(std::move(*raw));
  if (!version) return std::unexpected(unusable_answer("Modrinth version has no installable files"));
  // The project is compared only when the reference names one. A project identifier that
  // version_from_raw cleared is empty by now, so it counts as different from a named one.
  if (version->id != ref.version_id || (!ref.project_id.empty() && version->project_id != ref.project_id))
    return std::unexpected(unusable_answer("Modrinth returned a different version or project"));
  return std::move(*version);
}

// Returns the usable versions in the order of the answer. If none is usable the result is an empty
// list, not an error.
PluginResult<std::vector<content::Version>> versions(HostContext& host, const Origins& origins,
                                                     const std::string& project_id, bool include_changelog) {
  auto id = segment(project_id);
  if (!id) return std::unexpected(id.error());
  // The flag is always written out, as true or false, so the request does not lean on a default of
  // the API.
  auto body = get(host, v2_url(origins, fmt::format("project/{}/version?include_changelog={}", *id,
                                                    include_changelog ? "true" : "false")));
  if (!body) return std::unexpected(body.error());
  auto raw = protocol::decode<std::vector<RawVersion>>(*body);
  if (!raw) return std::unexpected(raw.error());
  std::vector<content::Version> out;
  for (auto& record : *raw)
    if (auto version = version_from_raw(std::move(record))) out.push_back(std::move(*version));
  return out;
}

}  // namespace tervane_plugin_modrinth::versions
