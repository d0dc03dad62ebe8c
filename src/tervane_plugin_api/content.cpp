/*
 * Checks a search request against what a content source declares, and supplies the default answers
 * of a source. `SearchQuery::validate` finds the entry for the requested project kind, then tests
 * each part of the query against it, handing categories and loaders to `picks_supported`. The
 * `ContentSource` defaults either refuse with an error or succeed with an empty result, and none
 * of them uses its host or arguments. The JSON names of `ProjectKind` are set at the end.
 */
#include "tervane_plugin_api/content.hpp"

#include <algorithm>

namespace tervane_plugin_api::content {

namespace {

// Unicode White_Space in UTF-8.
bool blank(std::string_view text) {
  // Each entry is a whole encoded character and none is the start of another, so their order does
  // not affect the match.
  static constexpr std::string_view spaces[] = {
      "\t",           "\n",           "\v",           "\f",           "\r",           " ",
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
      "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
      "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
      "\xE3\x80\x80"};
  // Strips one white-space character per round and stops at the first other character. Empty text
  // skips the loop and counts as blank.
  while (!text.empty()) {
    bool matched = false;
    for (auto space : spaces) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        matched = true;
        break;
      }
    }
    if (!matched) return false;
  }
  return true;
}

}  // namespace

// Tells whether a source can serve this combination of picks. Excluded picks need `exclusions` but
// do not count towards `max_picks`; the limits on combining apply to included picks only.
bool picks_supported(const std::vector<Pick>& picks, const std::optional<PickSupport>& support) {
  std::vector<const Pick*> active;
  for (const auto& pick : picks)
    if (!blank(pick.value)) active.push_back(&pick);
  // Must come before the check of `support`: a filter with nothing picked is fine even where the
  // source lacks that filter.
  if (active.empty()) return true;
  if (!support) return false;
  std::uint64_t included = 0;
  std::uint64_t any = 0;
  bool excluded = false;
  for (const auto* pick : active) {
    if (pick->exclude) {
      excluded = true;
      continue;
    }
    ++included;
    if (pick->any) ++any;
  }
  if (included > support->max_picks) return false;
  if (!support->exclusions && excluded) return false;
  // A single `any` pick has nothing to be combined with, so `match_any` matters only from two on.
  if (any >= 2 && !support->match_any) return false;
  // Without `match_all`, several included picks pass only if all are marked `any`. With two
  // included and one marked, any is 1 and included is 2, so the query is refused; with both marked
  // it passes.
  return support->match_all || included < 2 || any == included;
}

// Stops at the first unsupported part. Every refusal carries the same message, so a caller cannot
// tell from it which part failed.
PluginResult<> SearchQuery::validate(const Capabilities& capabilities) const {
  auto refuse = [] { return std::unexpected(plugin::PluginError::invalid("unsupported content search selection")); };
  // Limits are declared per project kind; a kind that is not listed cannot be searched at all.
  auto found = std::ranges::find(capabilities.kinds, kind, &KindSupport::kind);
  if (found == capabilities.kinds.end()) return refuse();
  const KindSupport& support = *found;
  // The default sort gets no exception, so `Relevance` must be listed too.
  if (std::ranges::find(support.sorts, sort) == support.sorts.end()) return refuse();
  // A maximum of 0 refuses a query naming any game version, while an empty list still passes.
  if (game_versions.size() > support.max_game_versions) return refuse();
  if (!picks_supported(categories, support.categories) || !picks_supported(loaders, support.loaders)) return refuse();
  if ((client_side || server_side) && !support.environment) return refuse();
  // Tests whether the optional is set, not its value: asking for `false` needs the support as
  // well.
  if (open_source && !support.open_source) return refuse();
  if (!excluded_projects.empty() && !support.exclude_projects) return refuse();
  if (!excluded_disclosures.empty() && !support.exclude_disclosures) return refuse();
  if (!excluded_kinds.empty() && !support.exclude_kinds) return refuse();
  return {};
}

namespace {
// Builds the shared error for operations without a useful empty answer; `operation` ends the
// message.
plugin::PluginError not_offered(std::string_view operation) {
  return plugin::PluginError::unavailable("content source does not offer " + std::string(operation));
}
}  // namespace

PluginResult<Project> ContentSource::project(HostContext&, const std::string&) const {
  return std::unexpected(not_offered("projects"));
}
PluginResult<std::vector<Version>> ContentSource::versions(HostContext&, const std::string&, bool) const {
  return std::unexpected(not_offered("versions"));
}
PluginResult<FilterChoices> ContentSource::filter_choices(HostContext&) const {
  return std::unexpected(not_offered("filters"));
}
// A source without these knows none of the files or projects asked about.
PluginResult<VersionsByKey> ContentSource::identify(HostContext&, const std::vector<FileIdentity>&) const {
  // An empty map is a success, so callers handle it like a search that matched no file.
  return VersionsByKey{};
}
PluginResult<VersionsByKey> ContentSource::latest_for(HostContext&, const std::vector<FileIdentity>&,
                                                      const std::string&, const std::optional<std::string>&) const {
  return VersionsByKey{};
}
PluginResult<std::vector<ProjectSummary>> ContentSource::project_summaries(HostContext&,
                                                                           const std::vector<std::string>&) const {
  return std::vector<ProjectSummary>{};
}
PluginResult<std::string> ContentSource::changelog(HostContext&, const std::string&, const std::string&) const {
  return std::unexpected(not_offered("changelogs"));
}
PluginResult<std::vector<ResolvedFile>> ContentSource::resolve_files(HostContext&,
                                                                     const std::vector<VersionRef>&) const {
  return std::vector<ResolvedFile>{};
}

// These texts are the stored form, so changing one would stop entries already written from
// matching. Values are paired explicitly, so the order here need not follow the enum.
tervane_json::Enumeration<ProjectKind> json_enum(tervane_json::Tag<ProjectKind>) {
  return {"enum ProjectKind",
          {{ProjectKind::Modpack, "modpack"},
           {ProjectKind::Mod, "mod"},
           {ProjectKind::ResourcePack, "resource_pack"},
           {ProjectKind::Shader, "shader"}}};
}

}  // namespace tervane_plugin_api::content
