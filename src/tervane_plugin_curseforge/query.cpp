/*
 * Turns a search query into the path of a CurseForge request and picks an update from the file
 * index of a mod. The search starts with the fixed parameters and then appends versions, loaders
 * and categories through one shared helper. Update choice works on records that are already
 * decoded and makes no request itself. No state is kept between calls.
 */
#include "tervane_plugin_curseforge/query.hpp"

#include <algorithm>

#include "tervane_plugin_api/network.hpp"
#include "tervane_text/characters.hpp"

namespace tervane_plugin_curseforge::query {

using content::Pick;
using content::ProjectKind;
using content::Sort;
using tervane_plugin_api::network::form_encode;

namespace {

// One value under the singular key; several as "[a,b]" under the plural key.
void append_list(std::string& path, std::string_view singular, std::string_view plural,
                 const std::vector<std::string>& values) {
  if (values.empty()) return;
  if (values.size() == 1) {
    path += "&" + std::string(singular) + "=" + form_encode(values.front());
    return;
  }
  std::string joined = "[";
  for (std::size_t i = 0; i < values.size(); ++i) joined += (i ? "," : "") + values[i];
  joined += "]";
  // The list is encoded as a whole, after joining, so its brackets, commas and quotes pass through
  // form_encode too.
  path += "&" + std::string(plural) + "=" + form_encode(joined);
}

int sort_field(Sort sort, bool has_text) {
  switch (sort) {
    case Sort::Downloads: return 6;
    case Sort::Newest: return 11;
    case Sort::Updated: return 3;
    // Any other sort depends on whether there is text to search for: 1 with text, 2 without.
    default: return has_text ? 1 : 2;
  }
}

}  // namespace

std::string search_path(const content::SearchQuery& query, std::uint64_t index, std::uint64_t page_size) {
  // Trimmed once, so text made of blanks counts as no text both for the sort field and for the
  // filter.
  const std::string_view text = tervane_text::trim(query.text);
  std::string path = "/v1/mods/search?gameId=" + std::to_string(protocol::minecraft_game_id) +
                     "&classId=" + std::to_string(protocol::class_of_kind(query.kind)) +
                     "&sortField=" + std::to_string(sort_field(query.sort, !text.empty())) +
                     "&sortOrder=desc&index=" + std::to_string(index) + "&pageSize=" + std::to_string(page_size);
  if (!text.empty()) path += "&searchFilter=" + form_encode(text);

  std::vector<std::string> versions = query.game_versions;
  if (versions.size() > 1)
    for (auto& version : versions) {
      // Quotes and backslashes are removed before the new quotes go on, as they would otherwise
      // end or escape the quoted string. Two versions become ["1.20.1","1.19.2"]; a single one is
      // sent bare.
      std::erase_if(version, [](char c) { return c == '"' || c == '\\'; });
      version = "\"" + version + "\"";
    }
  append_list(path, "gameVersion", "gameVersions", versions);

  std::vector<std::string> loaders;
  // Excluded picks and names without a loader number are dropped. If none remain, the parameter is
  // left out and the search is not narrowed by loader.
  for (const Pick& pick : query.loaders)
    if (!pick.exclude)
      if (auto type = protocol::loader_type(pick.value)) loaders.push_back(std::to_string(*type));
  append_list(path, "modLoaderType", "modLoaderTypes", loaders);

  std::vector<std::string> categories;
  // Parsing and printing the id normalises it, so "+12" is sent as 12, and a value that is no
  // number is dropped.
  for (const Pick& pick : query.categories)
    if (!pick.exclude)
      if (auto id = protocol::read_u64(tervane_text::trim(pick.value))) categories.push_back(std::to_string(*id));
  append_list(path, "categoryId", "categoryIds", categories);
  return path;
}

std::vector<content::LoaderTag> loader_tags() {
  std::vector<content::LoaderTag> tags;
  for (const char* name : {"fabric", "forge", "neoforge", "quilt"})
    tags.push_back({.name = name, .kinds = {ProjectKind::Mod, ProjectKind::Modpack}, .other_kinds = {}});
  return tags;
}

namespace {

// A higher rank is more stable: 3 ranks lowest, 2 in the middle, and any other number, 0 included,
// highest.
int channel_rank(std::uint8_t release_type) { return release_type == 3 ? 0 : release_type == 2 ? 1 : 2; }

}  // namespace

std::optional<std::uint64_t> newest_compatible(const protocol::RawMod& mod, const protocol::RawFile& installed,
                                               const Compatibility& compatibility) {
  std::optional<std::uint8_t> wanted;
  // The loader matters for mods alone (class 6). An unknown loader name leaves wanted empty, which
  // turns the loader test off.
  if (compatibility.loader && mod.class_id == 6u) wanted = protocol::loader_type(*compatibility.loader);
  const int installed_rank = channel_rank(installed.release_type);
  std::optional<std::uint64_t> newest;
  for (const auto& entry : mod.latest_files_indexes) {
    if (entry.game_version != compatibility.game_version) continue;
    if (wanted) {
      // An index entry without a loader fits only a wish for Forge on a version before 1.14:
      // 1.12.2 passes, 1.16.5 does not.
      const bool fits =
          entry.mod_loader ? *entry.mod_loader == *wanted : *wanted == 1 && protocol::before_fabric(entry.game_version);
      if (!fits) continue;
    }
    // With file 500 of rank 1 installed, file 900 of rank 0 is skipped and file 600 of rank 2 is
    // kept.
    if (channel_rank(entry.release_type) < installed_rank || entry.file_id <= installed.id) continue;
    newest = std::max(newest.value_or(0), entry.file_id);
  }
  return newest;
}

}  // namespace tervane_plugin_curseforge::query
