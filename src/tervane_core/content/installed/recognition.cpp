// Recognition of a game's installed files by content hash, newest fitting versions, project
// summaries and the Discover page's installed marks.
#include <algorithm>
#include <future>
#include <set>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/storage/layout.hpp"

namespace tervane_core::content::installed {
namespace {

// Answers stored under the missed keys, fresh or expired, for when the source fails.
template <class T, class Each>
void fall_back(const std::vector<std::string>& keys, const std::vector<std::size_t>& misses,
               const std::map<std::string, Stored<T>>& stored, Each each) {
  // A miss indexes `keys`, and the same index goes to `each`, so the caller can find its own item
  // in a list that runs parallel to the keys. Keys with nothing stored are skipped silently.
  for (const std::size_t i : misses)
    if (auto found = stored.find(keys[i]); found != stored.end()) each(i, found->second.value);
}

// Keeps the order of `indices`, each of which must be a valid position in `pairs`.
std::vector<FilePair> pairs_at(const std::vector<FilePair>& pairs, const std::vector<std::size_t>& indices) {
  std::vector<FilePair> out;
  out.reserve(indices.size());
  for (const std::size_t i : indices) out.push_back(pairs[i]);
  return out;
}

}  // namespace

Result<std::vector<HashedFile>> Content::hashed_content(std::string_view instance, ProjectKind kind) const {
  // The id becomes a path component; one that is none names no game.
  if (!storage::is_plain_component(instance)) return std::unexpected(ServiceError::no_instance(std::string(instance)));
  const std::filesystem::path game = game_folder(instance);
  auto listed = items::scan(game, kind);
  if (!listed) return std::unexpected(ServiceError(listed.error()));
  auto folder = items::folder(game, kind);
  if (!folder) return std::unexpected(ServiceError(folder.error()));
  std::vector<std::filesystem::path> paths;
  // Folders are listed but have no content to hash, so they are left out of the paths here and
  // skipped again when the hashes are handed back.
  for (const ContentItem& item : *listed)
    if (!item.is_dir) paths.push_back(*folder / item.file_name);
  auto sha1s = cache_.sha1s(paths, parts_.clock.now());
  std::vector<HashedFile> out;
  out.reserve(listed->size());
  // Walks the hashes in step with the non-folder items, relying on one result for each path in the
  // same order. For a.jar, a folder and b.jar, a.jar takes hash 0, the folder none and b.jar hash
  // 1.
  std::size_t next = 0;
  for (ContentItem& item : *listed) {
    // The path needs the item's file name, so it is built before the item is moved away below.
    HashedFile file{.path = *folder / item.file_name};
    if (!item.is_dir) file.sha1 = std::move(sha1s[next++]);
    file.item = std::move(item);
    out.push_back(std::move(file));
  }
  return out;
}

std::vector<FileHashes> Content::file_hashes(const std::vector<FilePair>& pairs, const ContentClient& client) const {
  std::vector<FileHashes> out;
  out.reserve(pairs.size());
  // The second hash is looked up only for a source that asks for it; for others the field stays
  // empty.
  if (!client.wants_murmur2()) {
    for (const auto& [sha1, _] : pairs) out.push_back({.sha1 = sha1, .murmur2 = std::nullopt});
    return out;
  }
  const auto fingerprints = cache_.fingerprints(pairs, parts_.clock.now());
  for (std::size_t i = 0; i < pairs.size(); ++i) out.push_back({.sha1 = pairs[i].first, .murmur2 = fingerprints[i]});
  return out;
}

// Answers from the cache first and asks the source only about what is missing there. The result
// maps SHA-1 to version, with a message if the source failed; both can be filled, since stored
// answers are still returned on failure.
std::pair<std::map<std::string, Version>, std::optional<std::string>> Content::identified(
    const ContentClient& client, const std::vector<FilePair>& pairs, CachePolicy policy) const {
  // Keys run parallel to `pairs`, so an index from the split is valid in both.
  std::vector<std::string> keys;
  keys.reserve(pairs.size());
  for (const auto& [sha1, _] : pairs) keys.push_back(identify_key(client.id(), sha1));
  const auto stored = cache_.recall_now<std::optional<Version>>(keys);
  const auto split = recognize::split(keys, stored, policy);
  std::map<std::string, Version> found;
  // A hit without a value is a remembered "unknown to this source". It adds nothing to the result
  // but also keeps the file from being asked about again.
  for (const auto& [i, value] : split.hits)
    if (value) found.insert_or_assign(pairs[i].first, *value);
  if (split.misses.empty()) return {std::move(found), std::nullopt};
  auto answer = client.identify(file_hashes(pairs_at(pairs, split.misses), client));
  if (!answer) {
    // Expired answers are better than none here: a file recognized earlier stays recognized while
    // the source cannot be reached, and the message still tells the caller of the failure.
    fall_back(keys, split.misses, stored, [&](std::size_t i, const std::optional<Version>& value) {
      if (value) found.insert_or_assign(pairs[i].first, *value);
    });
    return {std::move(found), answer.error().message()};
  }
  std::vector<std::tuple<std::string, std::optional<Version>, std::uint64_t>> entries;
  for (const std::size_t i : split.misses) {
    const auto known = answer->find(pairs[i].first);
    // A file missing from a successful answer is stored as unknown, with a lifetime of its own.
    if (known == answer->end()) {
      entries.emplace_back(keys[i], std::nullopt, unknown_file_lifetime);
    } else {
      entries.emplace_back(keys[i], known->second, identified_lifetime);
    }
  }
  cache_.keep_now(entries);
  // The versions are moved out of the answer here, so the cache entries above must be built from
  // it first.
  for (auto& [sha1, version] : *answer) found.insert_or_assign(sha1, std::move(version));
  return {std::move(found), std::nullopt};
}

std::string Content::no_source_text() const {
  // A stopped source is named only when no content source is left; otherwise the general text is
  // used.
  if (!parts_.plugins->content_sources().empty()) return DiscoverError::no_source().message();
  if (auto stopped = parts_.plugins->stopped_content_source()) return stopped->name + " stopped: " + stopped->failure;
  return DiscoverError::no_source().message();
}

// Asks the sources one after another, each only about files that none before it recognized. For
// those it recognizes, it also collects the newest fitting versions and the project summaries. A
// failing source adds a message and does not end the search.
Recognition Content::recognize(const std::vector<const HashedFile*>& files,
                               const std::optional<instances::InstanceRecord>& record, CachePolicy policy) const {
  Recognition out;
  const auto clients = content_clients(*parts_.plugins);
  if (clients.empty()) {
    out.failures.push_back(no_source_text());
    return out;
  }
  struct Pending {
    std::string sha1;
    std::filesystem::path path;
    bool enabled = true;
  };
  std::vector<Pending> pending;
  // Files without a SHA-1 cannot be looked up and drop out here.
  for (const HashedFile* file : files)
    if (file->sha1) pending.push_back({*file->sha1, file->path, file->item.enabled});
  // The sort must be stable: `unique` keeps the first of equal neighbours, which is then the first
  // in the given order. If a disabled file comes before an enabled one with the same bytes, the
  // disabled one stands for both and no newer version is sought.
  std::ranges::stable_sort(pending, {}, &Pending::sha1);
  // The first file in the given order stands for its SHA-1.
  const auto [first, last] = std::ranges::unique(pending, {}, &Pending::sha1);
  pending.erase(first, last);

  for (const ContentClient& client : clients) {
    if (pending.empty()) break;
    std::vector<FilePair> pairs;
    for (const Pending& entry : pending) pairs.emplace_back(entry.sha1, entry.path);
    auto [found, failure] = identified(client, pairs, policy);
    // No early exit here, because stored answers may have come along with the failure.
    if (failure) out.failures.push_back(client.name() + ": " + *failure);
    if (found.empty()) continue;
    std::vector<FilePair> candidates;
    // Newer versions are sought only for enabled files, while disabled ones are still recognized.
    for (const Pending& entry : pending)
      if (entry.enabled && found.contains(entry.sha1)) candidates.emplace_back(entry.sha1, entry.path);
    // Several files can belong to one project; the set makes sure each project is asked for once.
    // The ids are gathered before the versions are moved into the result below.
    std::set<std::string> projects;
    for (const auto& [_, version] : found) projects.insert(version.project_id);
    const std::vector<std::string> project_ids(projects.begin(), projects.end());
    // Both questions go to the same source at once; the next source waits for both.
    auto newer = std::async(std::launch::async, [&] {
      // Without a record there is no loader or game version to fit, so nothing newer is sought.
      return record ? newest(client, candidates, *record, policy) : std::map<std::string, Version>{};
    });
    // Runs on this thread while `newest` runs on another. Both use the same client and cache, so
    // those must bear two threads at once, and nothing the task captured by reference may change
    // before `newer.get()` returns.
    auto described = summaries(client, project_ids, policy);
    for (auto& [sha1, version] : newer.get()) out.newest.insert_or_assign(sha1, std::move(version));
    for (auto& summary : described) {
      // The key copies the summary's id in a statement of its own, because the next one moves the
      // summary away.
      auto key = std::pair{client.id(), summary.id};
      out.summaries.insert_or_assign(std::move(key), std::move(summary));
    }
    // Recognized files leave the list, so a later source can neither be asked about them nor
    // replace their result.
    std::erase_if(pending, [&](const Pending& entry) { return found.contains(entry.sha1); });
    for (auto& [sha1, version] : found)
      out.recognized.insert_or_assign(
          sha1, Recognized{.source = client.id(), .source_name = client.name(), .version = std::move(version)});
  }
  return out;
}

std::map<std::string, Version> Content::newest(const ContentClient& client, const std::vector<FilePair>& pairs,
                                               const instances::InstanceRecord& record, CachePolicy policy) const {
  std::vector<std::string> keys;
  keys.reserve(pairs.size());
  // Loader and game version are part of the key, so an answer found for one game setup is not
  // reused for another.
  for (const auto& [sha1, _] : pairs) keys.push_back(latest_key(client.id(), sha1, record.loader, record.game_version));
  const auto stored = cache_.recall_now<std::optional<Version>>(keys);
  const auto split = recognize::split(keys, stored, policy);
  std::map<std::string, Version> found;
  for (const auto& [i, value] : split.hits)
    if (value) found.insert_or_assign(pairs[i].first, *value);
  if (split.misses.empty()) return found;
  auto answer =
      client.latest_for(file_hashes(pairs_at(pairs, split.misses), client), record.game_version, record.loader);
  if (!answer) {
    // A failure is not reported from here. The caller gets whatever is stored, expired or not, and
    // otherwise simply no newer version.
    fall_back(keys, split.misses, stored, [&](std::size_t i, const std::optional<Version>& value) {
      if (value) found.insert_or_assign(pairs[i].first, *value);
    });
    return found;
  }
  std::vector<std::tuple<std::string, std::optional<Version>, std::uint64_t>> entries;
  for (const std::size_t i : split.misses) {
    const auto known = answer->find(pairs[i].first);
    // A file without a fitting version is stored as empty, so it is not asked about again until
    // the entry runs out. The version is copied, since the answer is still moved from below.
    entries.emplace_back(keys[i], known == answer->end() ? std::nullopt : std::optional(known->second),
                         newest_lifetime);
  }
  cache_.keep_now(entries);
  for (auto& [sha1, version] : *answer) found.insert_or_assign(sha1, std::move(version));
  return found;
}

std::vector<ProjectSummary> Content::summaries(const ContentClient& client, const std::vector<std::string>& project_ids,
                                               CachePolicy policy) const {
  std::vector<std::string> keys;
  keys.reserve(project_ids.size());
  for (const std::string& id : project_ids) keys.push_back(project_key(client.id(), id));
  const auto stored = cache_.recall_now<ProjectSummary>(keys);
  const auto split = recognize::split(keys, stored, policy);
  std::vector<ProjectSummary> result;
  // Hits come first and fetched summaries after them, so the result does not follow the order of
  // `project_ids`; callers match by the summary's own id.
  for (const auto& [_, summary] : split.hits) result.push_back(summary);
  if (split.misses.empty()) return result;
  std::vector<std::string> asked;
  for (const std::size_t i : split.misses) asked.push_back(project_ids[i]);
  auto answer = client.project_summaries(asked);
  if (!answer) {
    fall_back(keys, split.misses, stored,
              [&](std::size_t, const ProjectSummary& summary) { result.push_back(summary); });
    return result;
  }
  std::vector<std::tuple<std::string, ProjectSummary, std::uint64_t>> entries;
  // Entries are keyed by the id in the answer, not by the index of the question. A project the
  // source leaves out is therefore not remembered as missing and is asked for again next time.
  for (const ProjectSummary& summary : *answer)
    entries.emplace_back(project_key(client.id(), summary.id), summary, summary_lifetime);
  cache_.keep_now(entries);
  result.insert(result.end(), answer->begin(), answer->end());
  return result;
}

Result<std::map<std::string, InstalledProject>> Content::installed_projects(std::string_view instance,
                                                                            std::string_view source,
                                                                            ProjectKind kind) const {
  auto client = content_client(source);
  if (!client) return std::unexpected(client.error());
  auto record = parts_.instances.record(instance);
  if (!record) return std::unexpected(record.error());
  auto hashed = hashed_content(instance, kind);
  if (!hashed) return std::unexpected(hashed.error());
  std::vector<FilePair> pairs;
  for (const HashedFile& file : *hashed)
    if (file.sha1) pairs.emplace_back(*file.sha1, file.path);
  const auto hashes = file_hashes(pairs, *client);
  // Asks the source directly, without the cached answers `recognize` uses, and here a failure ends
  // the call with an error instead of falling back.
  auto identified = client->identify(hashes);
  if (!identified)
    return std::unexpected(ServiceError::unreachable(
        client->name() + " could not be asked which files are known: " + identified.error().message()));
  // Collects hashes rather than files: if the same bytes exist enabled and disabled, the hash is
  // asked about, and the check further down keeps the update from the disabled copy.
  std::set<std::string> enabled;
  for (const HashedFile& file : *hashed)
    if (file.sha1 && file.item.enabled) enabled.insert(*file.sha1);
  std::vector<FileHashes> request;
  for (const FileHashes& hash : hashes)
    if (identified->contains(hash.sha1) && enabled.contains(hash.sha1)) request.push_back(hash);
  auto newest = client->latest_for(request, record->game_version, record->loader);
  // If the question about newer versions fails, the installed marks are still returned, just
  // without updates.
  const std::map<std::string, Version> newer = newest ? std::move(*newest) : std::map<std::string, Version>{};
  std::map<std::string, InstalledProject> out;
  for (const HashedFile& file : *hashed) {
    if (!file.sha1) continue;
    const auto known = identified->find(*file.sha1);
    if (known == identified->end()) continue;
    InstalledProject project{.file_name = file.item.file_name, .version_id = known->second.id};
    if (const auto update = newer.find(*file.sha1); file.item.enabled && update != newer.end()) {
      // The newest version may be the one already installed. If one of its files has this file's
      // SHA-1, no update is offered; comparing hashes also covers a version with several files.
      const bool installed = std::ranges::any_of(update->second.files, [&](const VersionFile& candidate) {
        return candidate.sha1 && *candidate.sha1 == *file.sha1;
      });
      if (!installed) project.update = update->second.id;
    }
    // One entry is kept for each project, so when two files belong to the same project the later
    // one in the listing replaces the earlier.
    out.insert_or_assign(known->second.project_id, std::move(project));
  }
  return out;
}

}  // namespace tervane_core::content::installed
