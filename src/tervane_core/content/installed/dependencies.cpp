// What a version needs or rules out against what a game already has.
#include <algorithm>
#include <set>

#include "tervane_core/content/fitting.hpp"
#include "tervane_core/content/installed/content_service.hpp"

namespace tervane_core::content::installed {
namespace {

// Deep enough for real mod trees; bounds the work on long chains.
constexpr int max_required_depth = 4;

// The dependency's own version when it names one that fits, else the best fitting one.
std::optional<Version> choose(const std::vector<Version>& versions, const Dependency& dependency,
                              const instances::InstanceRecord& record) {
  // A named version counts only if it also fits the game version and loader; if it is absent or
  // does not fit, the choice falls through to the best fitting one.
  if (dependency.version_id) {
    const auto named = std::ranges::find_if(versions, [&](const Version& candidate) {
      return candidate.id == *dependency.version_id &&
             fits(candidate, ProjectKind::mod, record.game_version, record.loader);
    });
    if (named != versions.end()) return *named;
  }
  // pick_version returns a pointer, null when nothing fits; the version is copied out for the
  // caller.
  if (const Version* best = pick_version(versions, ProjectKind::mod, record.game_version, record.loader)) return *best;
  return std::nullopt;
}

}  // namespace

// Picks the version to install, finds which projects the game already has, then walks the required
// dependencies level by level. Optional and incompatible ones are taken from the chosen version
// alone, and titles are filled in last.
Result<DependencyReport> Content::dependency_report(std::string_view instance, std::string_view source,
                                                    std::string_view project, std::optional<std::string> version,
                                                    ProjectKind kind) const {
  DependencyReport report;
  // Other kinds get an empty report before the instance or source is looked up, so even an unknown
  // instance is no error here.
  if (kind != ProjectKind::mod) return report;
  auto record = parts_.instances.record(instance);
  if (!record) return std::unexpected(record.error());
  auto client = content_client(source);
  if (!client) return std::unexpected(client.error());
  auto versions = client->versions(std::string(project));
  if (!versions) return std::unexpected(ServiceError(versions.error()));
  // Points into `versions`, which must stay alive and unchanged to the end of the function.
  const Version* chosen = nullptr;
  // A version asked for by id must fit as it is; unlike choose, there is no fallback to another
  // one.
  if (version) {
    const auto found = std::ranges::find_if(*versions, [&](const Version& candidate) {
      return candidate.id == *version && fits(candidate, kind, record->game_version, record->loader);
    });
    if (found != versions->end()) chosen = &*found;
  } else {
    chosen = pick_version(*versions, kind, record->game_version, record->loader);
  }
  if (chosen == nullptr) return std::unexpected(ServiceError::no_fitting_version());

  auto files = hashed_content(record->id, ProjectKind::mod);
  if (!files) return std::unexpected(files.error());
  // Only enabled files with a hash count as installed, so a dependency that is present but
  // disabled is still reported.
  std::vector<FilePair> pairs;
  for (const HashedFile& file : *files)
    if (file.item.enabled && file.sha1) pairs.emplace_back(*file.sha1, file.path);
  std::set<std::string> installed;
  if (!pairs.empty()) {
    // If identify fails, `installed` stays empty: dependencies already present are then listed as
    // well, and no incompatibility is found.
    if (auto known = client->identify(file_hashes(pairs, *client)))
      for (const auto& [_, found] : *known) installed.insert(found.project_id);
  }

  // Holds each project that needs no further look. Inserting before following a dependency lists a
  // project once and ends cycles such as A needing B and B needing A.
  std::set<std::string> seen = installed;
  seen.insert(chosen->project_id);
  std::vector<Version> queue{*chosen};
  // Level 0 reads the chosen version's own needs. In a chain A, B, C, D, E, F starting from A, the
  // four levels report B to E and F is not reached.
  for (int level = 0; level < max_required_depth && !queue.empty(); ++level) {
    std::vector<Version> next;
    for (const Version& current : queue) {
      for (const Dependency& dependency : current.dependencies) {
        if (dependency.kind != DependencyKind::Required || !dependency.project_id) continue;
        if (!seen.insert(*dependency.project_id).second) continue;
        auto listed = client->versions(*dependency.project_id);
        // A required project whose versions cannot be read fails the whole report, whereas an
        // optional one is skipped.
        if (!listed) return std::unexpected(ServiceError(listed.error()));
        auto picked = choose(*listed, dependency, *record);
        // Without a fitting version the need is still reported, with `version` empty, but its own
        // dependencies cannot be followed. The copy must come before the move on the next line.
        if (picked) next.push_back(*picked);
        report.required.push_back({.project_id = *dependency.project_id, .title = {}, .version = std::move(picked)});
      }
    }
    queue = std::move(next);
  }

  // Checked against `installed`, not `seen`, so a clash with a project that is merely required by
  // this install is not listed.
  std::vector<std::string> incompatible_ids;
  for (const Dependency& dependency : chosen->dependencies) {
    if (!dependency.project_id) continue;
    if (dependency.kind == DependencyKind::Optional) {
      // `seen` already holds the required projects, so one that is both required and optional
      // appears only as required.
      if (!seen.insert(*dependency.project_id).second) continue;
      auto listed = client->versions(*dependency.project_id);
      if (!listed) continue;  // a suggestion that cannot be read is simply not offered
      report.optional.push_back(
          {.project_id = *dependency.project_id, .title = {}, .version = choose(*listed, dependency, *record)});
    } else if (dependency.kind == DependencyKind::Incompatible && installed.contains(*dependency.project_id)) {
      incompatible_ids.push_back(*dependency.project_id);
    }
  }

  std::vector<std::string> ids;
  for (const auto& need : report.required) ids.push_back(need.project_id);
  for (const auto& need : report.optional) ids.push_back(need.project_id);
  ids.insert(ids.end(), incompatible_ids.begin(), incompatible_ids.end());
  std::map<std::string, std::string> titles;
  // One request fetches the titles for all three lists. If it fails, or leaves a project out, the
  // project id serves as the title.
  if (!ids.empty()) {
    if (auto summaries = client->project_summaries(ids))
      for (const ProjectSummary& summary : *summaries) titles.insert_or_assign(summary.id, summary.title);
  }
  const auto title_of = [&](const std::string& id) {
    const auto found = titles.find(id);
    return found == titles.end() ? id : found->second;
  };
  for (auto& need : report.required) need.title = title_of(need.project_id);
  for (auto& need : report.optional) need.title = title_of(need.project_id);
  for (const auto& id : incompatible_ids) report.incompatible.push_back(title_of(id));
  return report;
}

}  // namespace tervane_core::content::installed
