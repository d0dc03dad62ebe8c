/*
 * Keeps the sorted list of schematics under a root with the fingerprints known for them, and
 * derives folder sections and duplicate groups on demand. A new listing prunes the fingerprints
 * and recounts them; after that, single fingerprints come and go through a tally per print. The
 * tally shows whether a duplicate group was touched, so the generation counters tell a changed
 * file list, changed groups and any other change apart.
 */
#include "tervane_ui/schematic_studio/tree.hpp"

#include <algorithm>
#include <map>

#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"

namespace tervane_ui::schematic_studio {
namespace {

constexpr std::string_view kEnding = ".litematic";

// The slash check keeps siblings out: with root "/g/s", "/g/s/a" passes, while "/g/s2/a" and a
// bare "/g/s/" do not.
bool under(std::string_view root, std::string_view path) {
  return path.size() > root.size() + 1 && path.starts_with(root) && path[root.size()] == '/';
}

}  // namespace

bool is_schematic(std::string_view name) {
  return name.size() >= kEnding.size() &&
         tervane_text::equals_ignoring_ascii_case(name.substr(name.size() - kEnding.size()), kEnding);
}

std::string_view stem(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return is_schematic(last) ? last.substr(0, last.size() - kEnding.size()) : last;
}

void Tree::set_files(std::string_view root, std::vector<std::string> listed) {
  std::erase_if(listed, [&](const std::string& path) { return !is_schematic(path) || !under(root, path); });
  std::ranges::stable_sort(listed);
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
  // Searches `listed`, so it must run after the sort and before the move below.
  std::erase_if(fingerprints,
                [&](const auto& entry) { return !std::ranges::binary_search(listed, entry.first); });
  files = std::move(listed);
  recount();
  ++generation;
  ++files_generation;
  ++groups_generation;
}

// The tally before the change decides whether the groups moved: going from 1 to 2 or from 2 to 1
// counts, going from 0 to 1 or from 1 to 0 does not. Removing expects a print that is already
// tallied.
void Tree::count(const Fingerprint& print, bool add) {
  auto found = counts_.try_emplace(print, 0).first;
  // A print shared before or after the change: some group gains, loses or forms.
  const bool grouped = found->second >= (add ? 1U : 2U);
  if (add) {
    ++found->second;
  } else if (--found->second == 0) {
    counts_.erase(found);
  }
  if (grouped) ++groups_generation;
}

void Tree::recount() {
  counts_.clear();
  for (const auto& [file, print] : fingerprints) ++counts_[print];
}

void Tree::set_fingerprint(const std::string& file, const Fingerprint& print) {
  // A fingerprint for a file not in the list is dropped, since `set_files` prunes by the same
  // rule.
  if (!lists(file)) return;
  auto [found, added] = fingerprints.try_emplace(file, print);
  if (!added) {
    if (found->second == print) return;
    // The old print is counted out before it is overwritten, because `count` reads it through a
    // reference to the stored value.
    count(found->second, false);
    found->second = print;
  }
  count(print, true);
  ++generation;
}

void Tree::forget_fingerprint(const std::string& file) {
  auto found = fingerprints.find(file);
  if (found == fingerprints.end()) return;
  count(found->second, false);
  fingerprints.erase(found);
  ++generation;
}

bool Tree::lists(std::string_view file) const { return std::ranges::binary_search(files, file); }

const Fingerprint* Tree::fingerprint_of(const std::string& file) const {
  auto found = fingerprints.find(file);
  return found == fingerprints.end() ? nullptr : &found->second;
}

std::vector<Section> Tree::sections(std::string_view root, std::string_view query) const {
  const std::string needle = tervane_text::unicode_lower(tervane_text::trim(query));
  std::map<std::string, std::vector<std::string>> grouped;
  for (const auto& file : files) {
    if (!under(root, file)) continue;
    const std::string_view relative = std::string_view(file).substr(root.size() + 1);
    // Matched on the path below the root, so the root's own name yields no hits.
    if (!needle.empty() && tervane_text::unicode_lower(relative).find(needle) == std::string::npos) continue;
    const auto slash = relative.rfind('/');
    std::string folder(slash == std::string_view::npos ? std::string_view{} : relative.substr(0, slash));
    grouped[std::move(folder)].push_back(file);
  }
  std::vector<Section> out;
  out.reserve(grouped.size());
  for (auto& [folder, paths] : grouped) out.push_back({folder, std::move(paths)});
  return out;
}

std::vector<std::vector<std::string>> Tree::duplicates() const {
  std::map<Fingerprint, std::vector<std::string>> by_print;
  for (const auto& [file, print] : fingerprints) by_print[print].push_back(file);
  std::vector<std::vector<std::string>> groups;
  for (auto& [print, paths] : by_print) {
    if (paths.size() < 2) continue;
    std::ranges::sort(paths);
    groups.push_back(std::move(paths));
  }
  // Orders the groups by their first path instead of by fingerprint.
  std::ranges::stable_sort(groups);
  return groups;
}

}  // namespace tervane_ui::schematic_studio
