/*
 * Translates between the discovery model and the plug-in interface's types, in both directions. A
 * request goes out in two steps: query_to_api() writes it as a query without regard to the source,
 * then fit_query() cuts that query down to what the source supports for one kind. Answers come
 * back through the from_api functions, which take their argument by value and move the strings out
 * of it. Nothing is shared between calls, and values the model cannot express fall back to a
 * default or to no value instead of raising an error.
 */
#include "tervane_core/content/conversions.hpp"

#include <algorithm>
#include <utility>

#include "tervane_text/characters.hpp"

namespace tervane_core::content {

namespace {

bool blank(const api::Pick& pick) { return tervane_text::is_blank(pick.value); }

// Spells a kind as the text used in LoaderTag, where it shares a list with the source's own kind
// names. Resource packs are one word, "resourcepack".
std::string_view kind_text(api::ProjectKind kind) {
  switch (kind) {
    case api::ProjectKind::Mod: return "mod";
    case api::ProjectKind::Modpack: return "modpack";
    case api::ProjectKind::ResourcePack: return "resourcepack";
    case api::ProjectKind::Shader: break;
  }
  return "shader";
}

}  // namespace

// Shader doubles as the fallback: a number outside the enumeration leaves the switch and ends
// there. With no default label, compilers can warn when a new kind is added but not handled; the
// same holds for the other switches here.
ProjectKind kind_from_api(api::ProjectKind kind) noexcept {
  switch (kind) {
    case api::ProjectKind::Mod: return ProjectKind::mod;
    case api::ProjectKind::Modpack: return ProjectKind::modpack;
    case api::ProjectKind::ResourcePack: return ProjectKind::resource_pack;
    case api::ProjectKind::Shader: break;
  }
  return ProjectKind::shader;
}

// A value outside the enumeration becomes Unknown, so a source cannot make a side look required or
// unsupported by accident.
SideSupport side_from_api(api::SideSupport side) noexcept {
  switch (side) {
    case api::SideSupport::Required: return SideSupport::Required;
    case api::SideSupport::Optional: return SideSupport::Optional;
    case api::SideSupport::Unsupported: return SideSupport::Unsupported;
    case api::SideSupport::Unknown: break;
  }
  return SideSupport::Unknown;
}

api::ProjectKind kind_to_api(ProjectKind kind) noexcept {
  switch (kind) {
    case ProjectKind::mod: return api::ProjectKind::Mod;
    case ProjectKind::modpack: return api::ProjectKind::Modpack;
    case ProjectKind::resource_pack: return api::ProjectKind::ResourcePack;
    case ProjectKind::shader: break;
  }
  return api::ProjectKind::Shader;
}

// Zero is Markdown and every other number is Html, so flavours 1 and 7 give the same format.
TextFormat format_from_api(std::uint8_t flavour) noexcept {
  return flavour == 0 ? TextFormat::Markdown : TextFormat::Html;
}

// Applies the rules that hold for any source: blank picks go, the page size is bounded, and
// filters that make no sense for the kind are left out. Limits of a particular source belong in
// fit_query().
api::SearchQuery query_to_api(const SearchRequest& request) {
  api::SearchQuery query;
  query.text = request.text;
  query.game_versions = request.game_versions;
  query.page = request.page;
  // The cast relies on both sides numbering the sorts alike, so index 1 goes out as Downloads.
  // sort_from_api() depends on the same agreement in the other direction.
  query.sort = static_cast<api::Sort>(request.sort);
  // Three outcomes: no licence choice leaves the filter unset, OpenSource sends true, and any
  // other choice sends false.
  if (request.license) query.open_source = *request.license == License::OpenSource;
  query.excluded_projects = request.excluded_projects;
  query.excluded_disclosures = request.excluded_disclosures;
  query.excluded_kinds = request.excluded_project_types;
  query.kind = kind_to_api(request.kind);
  // A size of 0 goes out as 1 and 250 goes out as 100.
  query.page_size = std::clamp<std::uint32_t>(request.page_size, 1, 100);
  // Loaders do not apply to resource packs, so picks left over in the request are ignored for
  // them.
  if (request.kind != ProjectKind::resource_pack) {
    for (const auto& pick : request.loaders) {
      if (tervane_text::is_blank(pick.value)) continue;
      // Included loaders are always alternatives: fabric and quilt together mean either one,
      // whatever their any flags say. An excluded loader keeps its own flag.
      query.loaders.push_back({pick.value, pick.exclude, pick.exclude ? pick.any : true});
    }
  }
  for (const auto& pick : request.categories)
    if (!tervane_text::is_blank(pick.value)) query.categories.push_back({pick.value, pick.exclude, pick.any});
  // The client and server sides are sent for mods and modpacks alone; for other kinds both stay
  // false even when the request sets them.
  const bool environment = request.kind == ProjectKind::mod || request.kind == ProjectKind::modpack;
  query.client_side = environment && request.client_side;
  query.server_side = environment && request.server_side;
  return query;
}

// Reshapes picks to a source's rule in a fixed order: drop unusable picks, settle how the included
// ones combine, then apply the limit. Later steps count what earlier ones left, so the order
// matters. Without a rule the filter is unsupported and everything is dropped. Excluded picks that
// the rule allows survive all later steps.
std::vector<api::Pick> fit_picks(std::vector<api::Pick> picks, const std::optional<api::PickSupport>& rule) {
  if (!rule) return {};
  std::erase_if(picks, [&](const api::Pick& pick) { return blank(pick) || (pick.exclude && !rule->exclusions); });
  const auto positive = std::ranges::count_if(picks, [](const api::Pick& p) { return !p.exclude; });
  const auto positive_any = std::ranges::count_if(picks, [](const api::Pick& p) { return !p.exclude && p.any; });
  // Two or more alternatives cannot be sent to a source that lacks match_any, so they all become
  // required. A single alternative is left alone, since one choice means the same either way.
  if (positive_any >= 2 && !rule->match_any)
    for (auto& pick : picks) pick.any = false;
  // Worked out after the change above, because alternatives that were just turned into required
  // picks must count here.
  const bool some_required = std::ranges::any_of(picks, [](const api::Pick& p) { return !p.exclude && !p.any; });
  if (positive >= 2 && some_required && !rule->match_all) {
    if (rule->match_any) {
      // The source can match any but not all, so required picks are loosened: A required and B
      // required become A or B, which finds more rather than nothing. Excluded picks get false.
      for (auto& pick : picks) pick.any = !pick.exclude;
    } else {
      // Neither way of combining is available, so just the first included pick stays: A, B and
      // excluded C become A and excluded C. The flag is captured by reference because the
      // algorithm may copy the predicate.
      bool first = true;
      std::erase_if(picks, [&](const api::Pick& pick) {
        if (pick.exclude) return false;
        if (first) {
          first = false;
          return false;
        }
        return true;
      });
    }
  }
  // Excluded picks short-circuit before the increment and so do not use up the limit. With
  // max_picks at 1, fabric, quilt and excluded forge leave fabric and excluded forge; with 0, no
  // included pick remains.
  std::uint64_t kept = 0;
  std::erase_if(picks, [&](const api::Pick& pick) { return !pick.exclude && ++kept > rule->max_picks; });
  return picks;
}

// Removes or replaces whatever the source does not support for this kind, so a search still runs
// with fewer filters instead of being refused. The support passed in should be the one for the
// query's own kind, as nothing here compares them.
api::SearchQuery fit_query(api::SearchQuery query, const api::KindSupport& support) {
  // An unlisted sort becomes the first listed one. An empty list says nothing about sorts, so the
  // query's sort is kept, and front() is never called on it.
  if (!support.sorts.empty() && std::ranges::find(support.sorts, query.sort) == support.sorts.end())
    query.sort = support.sorts.front();
  // The earliest versions in the list are the ones kept; a maximum of 0 clears them all.
  if (query.game_versions.size() > support.max_game_versions) query.game_versions.resize(support.max_game_versions);
  query.categories = fit_picks(std::move(query.categories), support.categories);
  query.loaders = fit_picks(std::move(query.loaders), support.loaders);
  if (!support.environment) query.client_side = query.server_side = false;
  // Reset rather than set to false, because false is itself a filter value that query_to_api()
  // sends for a licence choice other than OpenSource.
  if (!support.open_source) query.open_source.reset();
  if (!support.exclude_projects) query.excluded_projects.clear();
  if (!support.exclude_disclosures) query.excluded_disclosures.clear();
  if (!support.exclude_kinds) query.excluded_kinds.clear();
  return query;
}

// The total is the source's own figure and may differ from the number of hits on this page.
SearchPage page_from_api(api::SearchPage page) {
  SearchPage out;
  out.total = page.total;
  out.hits.reserve(page.hits.size());
  for (auto& hit : page.hits) {
    std::optional<Environment> environment;
    if (hit.environment) environment = static_cast<Environment>(*hit.environment);
    // A hit without a slug uses its id, so id "p" gives slug "p". This has to come before the id
    // is moved into the new hit below.
    std::string slug = hit.slug.empty() ? hit.id : std::move(hit.slug);
    out.hits.push_back(SearchHit{.id = std::move(hit.id),
                                 .title = std::move(hit.title),
                                 .summary = std::move(hit.summary),
                                 .author = std::move(hit.author),
                                 .icon_url = std::move(hit.icon_url),
                                 .downloads = hit.downloads,
                                 .kind = kind_from_api(hit.kind),
                                 .categories = std::move(hit.categories),
                                 .slug = std::move(slug),
                                 .loaders = std::move(hit.loaders),
                                 .published = std::move(hit.published),
                                 .updated = std::move(hit.updated),
                                 .page_url = std::move(hit.page_url),
                                 .followers = hit.followers,
                                 .website_only = hit.website_only,
                                 .environment = environment});
  }
  return out;
}

// The format comes from the caller and is stored with the project so that the body can later be
// read in the right markup.
Project project_from_api(api::Project project, TextFormat format) {
  Project out;
  out.id = std::move(project.id);
  out.slug = std::move(project.slug);
  out.title = std::move(project.title);
  out.summary = std::move(project.summary);
  out.body = std::move(project.body);
  out.author = std::move(project.author);
  out.icon_url = std::move(project.icon_url);
  out.page_url = std::move(project.page_url);
  out.downloads = project.downloads;
  out.followers = project.followers;
  out.categories = std::move(project.categories);
  for (auto& link : project.links) out.links.push_back({std::move(link.label), std::move(link.url)});
  for (auto& image : project.gallery) {
    // A source that left the full-size address out shows the same picture at both sizes.
    std::string full = image.raw_url.empty() ? image.url : std::move(image.raw_url);
    // This empties image.url, so the fallback for the full-size address has to be copied before
    // it.
    out.gallery.push_back({.url = std::move(image.url),
                           .title = std::move(image.title),
                           .description = std::move(image.description),
                           .featured = image.featured,
                           .raw_url = std::move(full),
                           .created = std::move(image.created)});
  }
  out.kind = kind_from_api(project.kind);
  out.format = format;
  out.loaders = std::move(project.loaders);
  out.game_versions = std::move(project.game_versions);
  out.published = std::move(project.published);
  out.updated = std::move(project.updated);
  out.client_side = side_from_api(project.client_side);
  out.server_side = side_from_api(project.server_side);
  out.license = std::move(project.license);
  out.website_only = project.website_only;
  return out;
}

// The values are matched to the fields by position. Most are strings, so a changed order in either
// struct would still compile and put, say, the file name where the address belongs.
VersionFile file_from_api(api::VersionFile file) {
  return VersionFile{std::move(file.url), std::move(file.filename), file.primary,
                     file.size,           std::move(file.sha1),     std::move(file.download_page)};
}

// The format is stamped on the version even when the changelog is empty, because versions are
// often fetched without it.
Version version_from_api(api::Version version, TextFormat format) {
  Version out;
  out.id = std::move(version.id);
  out.project_id = std::move(version.project_id);
  out.name = std::move(version.name);
  out.number = std::move(version.number);
  // Channels, like the dependency kinds below, are cast by number and not mapped by a switch, so
  // the two enumerations must keep the same values.
  out.channel = static_cast<ReleaseChannel>(version.channel);
  out.game_versions = std::move(version.game_versions);
  out.loaders = std::move(version.loaders);
  out.published = std::move(version.published);
  out.files.reserve(version.files.size());
  for (auto& file : version.files) out.files.push_back(file_from_api(std::move(file)));
  out.dependencies.reserve(version.dependencies.size());
  for (auto& dependency : version.dependencies)
    out.dependencies.push_back({std::move(dependency.project_id), std::move(dependency.version_id),
                                static_cast<DependencyKind>(dependency.kind)});
  out.downloads = version.downloads;
  out.changelog = std::move(version.changelog);
  out.changelog_format = format;
  return out;
}

ProjectSummary summary_from_api(api::ProjectSummary summary) {
  ProjectSummary out;
  out.id = std::move(summary.id);
  out.slug = std::move(summary.slug);
  out.title = std::move(summary.title);
  // A source may not know the kind; the field then keeps its initial value instead of being given
  // a guessed kind.
  if (summary.kind) out.kind = kind_from_api(*summary.kind);
  out.icon_url = std::move(summary.icon_url);
  out.author = std::move(summary.author);
  out.page_url = std::move(summary.page_url);
  return out;
}

CategoryTag category_from_api(api::CategoryTag tag) {
  return CategoryTag{std::move(tag.id), std::move(tag.name), std::move(tag.header), kind_from_api(tag.kind)};
}

// Merges the known kinds, as text, with the source's other kinds into one list. Known ones come
// first in a fixed order, the others follow in the order given, and duplicates are kept.
LoaderTag loader_from_api(api::LoaderTag tag) {
  LoaderTag out{std::move(tag.name), {}};
  std::ranges::sort(tag.kinds);  // the contract's declaration order
  for (auto kind : tag.kinds) out.kinds.emplace_back(kind_text(kind));
  for (auto& other : tag.other_kinds) out.kinds.push_back(std::move(other));
  return out;
}

GameVersionTag game_version_from_api(api::GameVersionTag tag) {
  return GameVersionTag{std::move(tag.version), std::move(tag.date), tag.release, tag.snapshot};
}

// Filled by position, as in file_from_api(), so the order here must follow the field order of
// ResolvedFile.
ResolvedFile resolved_from_api(api::ResolvedFile file) {
  return ResolvedFile{std::move(file.project_id),
                      std::move(file.version_id),
                      std::move(file.filename),
                      std::move(file.url),
                      file.size,
                      std::move(file.sha1),
                      std::move(file.download_page)};
}

// The model knows the indexes 0 to 4. A sort beyond them, such as Author, gives no value, so
// callers can leave it out of the choices offered.
std::optional<std::uint8_t> sort_from_api(api::Sort sort) noexcept {
  const auto number = static_cast<std::uint8_t>(sort);
  if (number > 4) return std::nullopt;
  return number;
}

// Keeps the source's keys and gives every version the same format. The key is copied, while the
// version's contents are moved.
std::map<std::string, Version> versions_by_key(api::VersionsByKey versions, TextFormat format) {
  std::map<std::string, Version> out;
  for (auto& [key, version] : versions) out.emplace(key, version_from_api(std::move(version), format));
  return out;
}

}  // namespace tervane_core::content
