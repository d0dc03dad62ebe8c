/*
 * Defines the stored JSON form of versions and project summaries, along with small lookups on the
 * model. Each json_enum and json_record overload describes one type, and the JSON library picks it
 * by the type carried in Tag, so a Version pulls in the descriptions of its files, dependencies,
 * channel and changelog format. The to_json and *_from_json functions at the end are thin entry
 * points over those descriptions. Changing a key, an enumeration text or the field order changes
 * what is written to stored data.
 */
#include "tervane_core/content/model.hpp"

#include "tervane_json/json.hpp"

namespace tervane_core::content {

std::string_view catalog_name(Catalog catalog) noexcept {
  // Whatever is not Modrinth is named CurseForge, so a third catalogue would need its own branch
  // here.
  return catalog == Catalog::Modrinth ? "Modrinth" : "CurseForge";
}

std::optional<std::string_view> content_folder(ProjectKind kind) noexcept {
  switch (kind) {
    case ProjectKind::mod: return "mods";
    case ProjectKind::resource_pack: return "resourcepacks";
    case ProjectKind::shader: return "shaderpacks";
    // Leaves the switch for the empty result, which install_request turns into its modpack
    // refusal. With no default label, compilers that check enumeration switches can point out a
    // kind added later.
    case ProjectKind::modpack: break;
  }
  return std::nullopt;
}

// The pointer refers into `files`, so it is good only while this version lives and its list is not
// changed. Callers must test for null, which is returned when the list is empty.
const VersionFile* Version::install_file() const noexcept {
  for (const auto& file : files)
    if (file.primary) return &file;
  return files.empty() ? nullptr : &files.front();
}

// These texts are matched exactly on reading, so renaming one makes data already stored with it
// unreadable. A new enumerator needs an entry here as well.
tervane_json::Enumeration<ProjectKind> json_enum(tervane_json::Tag<ProjectKind>) {
  return {"enum ProjectKind",
          {{ProjectKind::modpack, "modpack"},
           {ProjectKind::mod, "mod"},
           {ProjectKind::resource_pack, "resource_pack"},
           {ProjectKind::shader, "shader"}}};
}

tervane_json::Enumeration<ReleaseChannel> json_enum(tervane_json::Tag<ReleaseChannel>) {
  return {"enum ReleaseChannel",
          {{ReleaseChannel::Alpha, "Alpha"}, {ReleaseChannel::Beta, "Beta"}, {ReleaseChannel::Release, "Release"}}};
}

tervane_json::Enumeration<DependencyKind> json_enum(tervane_json::Tag<DependencyKind>) {
  return {"enum DependencyKind",
          {{DependencyKind::Required, "Required"},
           {DependencyKind::Optional, "Optional"},
           {DependencyKind::Embedded, "Embedded"},
           {DependencyKind::Incompatible, "Incompatible"},
           {DependencyKind::Other, "Other"}}};
}

tervane_json::Enumeration<TextFormat> json_enum(tervane_json::Tag<TextFormat>) {
  return {"enum TextFormat", {{TextFormat::Markdown, "Markdown"}, {TextFormat::Html, "Html"}}};
}

// Every record is written whole (empty lists and absent values included) so that a reader of
// an older or newer build sees every key it requires.
tervane_json::Record<VersionFile> json_record(tervane_json::Tag<VersionFile>) {
  using namespace tervane_json;
  // WriteNull marks the optional fields: an absent value is written as null, and reading takes
  // either null or a missing key as absent. The fields without it are required.
  return Record<VersionFile>("struct VersionFile", ObjectOnly)
      .field("url", &VersionFile::url)
      .field("filename", &VersionFile::filename)
      .field("primary", &VersionFile::primary)
      .field("size", &VersionFile::size)
      .field("sha1", &VersionFile::sha1, WriteNull)
      .field("download_page", &VersionFile::download_page, WriteNull);
}

tervane_json::Record<Dependency> json_record(tervane_json::Tag<Dependency>) {
  using namespace tervane_json;
  // Only `kind` is required, so {"kind":"Required"} reads as a dependency with neither id.
  return Record<Dependency>("struct Dependency", ObjectOnly)
      .field("project_id", &Dependency::project_id, WriteNull)
      .field("version_id", &Dependency::version_id, WriteNull)
      .field("kind", &Dependency::kind);
}

tervane_json::Record<Version> json_record(tervane_json::Tag<Version>) {
  using namespace tervane_json;
  // Keys are written in the order of these calls. KeepEmpty makes an empty list appear as []
  // instead of dropping its key, which matters because a reader refuses a version whose list key
  // is missing.
  return Record<Version>("struct Version", ObjectOnly)
      .field("id", &Version::id)
      .field("project_id", &Version::project_id)
      .field("name", &Version::name)
      .field("number", &Version::number)
      .field("channel", &Version::channel)
      .field("game_versions", &Version::game_versions, KeepEmpty)
      .field("loaders", &Version::loaders, KeepEmpty)
      .field("published", &Version::published)
      .field("files", &Version::files, KeepEmpty)
      .field("dependencies", &Version::dependencies, KeepEmpty)
      .field("downloads", &Version::downloads)
      .field("changelog", &Version::changelog)
      .field("changelog_format", &Version::changelog_format);
}

tervane_json::Record<ProjectSummary> json_record(tervane_json::Tag<ProjectSummary>) {
  using namespace tervane_json;
  return Record<ProjectSummary>("struct ProjectSummary", ObjectOnly)
      .field("id", &ProjectSummary::id)
      .field("slug", &ProjectSummary::slug)
      .field("title", &ProjectSummary::title)
      .field("kind", &ProjectSummary::kind, WriteNull)
      .field("icon_url", &ProjectSummary::icon_url, WriteNull)
      .field("author", &ProjectSummary::author, WriteNull)
      .field("page_url", &ProjectSummary::page_url);
}

namespace {
// A failed write would come out as an empty string with no error, so a field of a type that can
// fail to write must not be added to these records without changing this.
template <class T>
std::string written(const T& value) {
  // These records hold only texts, numbers and flags, which always write.
  return tervane_json::write_compact(value).value_or(std::string());
}
}  // namespace

std::string to_json(const Version& version) { return written(version); }
// The bare "null" is what optional_version_from_json reads back as an absent version.
std::string to_json(const std::optional<Version>& version) { return version ? written(*version) : "null"; }
std::string to_json(const ProjectSummary& summary) { return written(summary); }

// Refuses the text "null"; where a version may be absent, the optional reader below has to be
// used.
std::expected<Version, tervane_json::JsonError> version_from_json(std::string_view text) {
  return tervane_json::read<Version>(text);
}
std::expected<std::optional<Version>, tervane_json::JsonError> optional_version_from_json(std::string_view text) {
  return tervane_json::read<std::optional<Version>>(text);
}
std::expected<ProjectSummary, tervane_json::JsonError> summary_from_json(std::string_view text) {
  return tervane_json::read<ProjectSummary>(text);
}

}  // namespace tervane_core::content
