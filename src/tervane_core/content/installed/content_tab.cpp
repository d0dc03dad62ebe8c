// The content tab: its rows, the changes of its files, imports and a source's Discover filters.
#include <algorithm>

#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/instances/history.hpp"

namespace tervane_core::content::installed {

namespace fs = std::filesystem;

namespace sources {

// Builds one row for each listed file, in the order given. The file's hash finds what it was
// recognised as, that result's source and project id find the summary, and the hash is used again
// to find a newer version. A file with no hash or no match still gets a row, with `source` and
// `update` left empty.
std::vector<ContentEntry> assemble(const std::vector<std::pair<ContentItem, std::optional<std::string>>>& listed,
                                   const std::map<std::string, Recognized>& recognized,
                                   const std::map<std::pair<std::string, std::string>, ProjectSummary>& summaries,
                                   const std::map<std::string, Version>& newest) {
  std::vector<ContentEntry> out;
  out.reserve(listed.size());
  for (const auto& [item, sha1] : listed) {
    ContentEntry entry{.item = item, .sha1 = sha1};
    // A missing hash is turned into end(), so the test below covers both "never hashed" and "not
    // recognised". Past that test `sha1` is known to hold a value, which the later uses of *sha1
    // depend on.
    const auto found = sha1 ? recognized.find(*sha1) : recognized.end();
    if (found != recognized.end()) {
      const Recognized& known = found->second;
      const Version& version = known.version;
      ContentSource source{.source = known.source,
                           .source_name = known.source_name,
                           .project_id = version.project_id,
                           .slug = version.project_id,
                           .version_id = version.id,
                           .version_number = version.number};
      // The key pairs the source with the project id, so equal ids from two sources do not share a
      // summary.
      if (const auto summary = summaries.find({known.source, version.project_id}); summary != summaries.end()) {
        source.slug = summary->second.slug;
        source.title = summary->second.title;
        source.page_url = summary->second.page_url;
        source.author = summary->second.author;
        source.icon_url = summary->second.icon_url;
      }
      entry.source = std::move(source);
      // `newest` is keyed by the hash of the installed file, not by project. A disabled file gets
      // no update even when a newer version is known.
      if (const auto update = newest.find(*sha1); item.enabled && update != newest.end()) {
        // Compared by file hash, not by version id: if the newest version lists the very file that
        // is installed, the row has no update even though the two version ids differ. A listed
        // file without a hash does not count as a match.
        const bool current =
            std::ranges::any_of(update->second.files, [&](const VersionFile& file) { return file.sha1 == *sha1; });
        if (!current) entry.update = update->second;
      }
    }
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace sources

// Lists files from the folder alone, without hashing them or asking a source. The record is read
// only so that an unknown instance gives its own error before the scan.
Result<std::vector<ContentItem>> Content::content(std::string_view instance, ProjectKind kind) const {
  if (auto record = parts_.instances.record(instance); !record) return std::unexpected(record.error());
  auto listed = items::scan(game_folder(instance), kind);
  if (!listed) return std::unexpected(ServiceError(listed.error()));
  return std::move(*listed);
}

// Hashes the files, has them recognised and joins the results into rows. A failure within
// recognition does not fail the call: the rows are still returned and the failure texts travel
// beside them.
Result<ContentList> Content::content_details(std::string_view instance, ProjectKind kind, CachePolicy policy) const {
  auto record = parts_.instances.record(instance);
  if (!record) return std::unexpected(record.error());
  auto files = hashed_content(instance, kind);
  if (!files) return std::unexpected(files.error());
  // These point into `files`, so that vector must stay alive and unchanged until recognize has
  // returned.
  std::vector<const HashedFile*> pointers;
  std::vector<std::pair<ContentItem, std::optional<std::string>>> listed;
  for (const HashedFile& file : *files) {
    pointers.push_back(&file);
    listed.emplace_back(file.item, file.sha1);
  }
  const Recognition seen = recognize(pointers, *record, policy);
  ContentList out;
  if (!seen.failures.empty()) {
    std::string joined;
    for (const std::string& failure : seen.failures) joined += (joined.empty() ? "" : "; ") + failure;
    out.failures = std::move(joined);
    out.partial = true;
  }
  out.entries = sources::assemble(listed, seen.recognized, seen.summaries, seen.newest);
  return out;
}

// The loop shared by deleting and toggling. One file's error goes into its own ContentChange and
// the loop carries on, so the result has one element per requested name, in the same order. Only a
// failed reservation or an unreadable record fails the whole call, and both are checked before any
// file is touched.
Result<std::vector<ContentChange>> Content::change_content(std::string_view instance,
                                                           const std::vector<std::string>& files,
                                                           const FileChange& operation) const {
  // Held until the function returns, so the reservation covers the whole batch, history entries
  // included. While it is held, another reservation of the same instance is refused as busy.
  auto lease = parts_.instances.reserve(instance);
  if (!lease) return std::unexpected(lease.error());
  auto record = parts_.instances.record(instance);
  if (!record) return std::unexpected(record.error());
  const fs::path game = game_folder(instance);
  std::vector<ContentChange> out;
  for (const std::string& file : files) {
    ContentChange change{.file = file};
    auto done = operation(game, file);
    if (!done) {
      change.outcome = std::unexpected(done.error());
    } else {
      // References into `done`: `effect` is read below to work out the subject and may only be
      // moved from after that.
      auto& [effect, history] = *done;
      // No history kind means the operation left the file as it was; nothing is appended and
      // `recorded` keeps its default of true.
      if (history) {
        std::string subject = file;
        if (const auto* toggled = std::get_if<Toggled>(&effect)) {
          // History names a toggled file without the disabled suffix, so both directions read
          // alike: "b.jar" becoming "b.jar.disabled" and "b.jar.disabled" becoming "b.jar" are
          // each noted as "b.jar".
          subject = toggled->name;
          if (subject.ends_with(items::disabled_suffix)) subject.resize(subject.size() - items::disabled_suffix.size());
        }
        // The file has already changed by now, so a failed append only clears `recorded` and the
        // outcome still reports the change.
        change.recorded = instances::HistoryLog::for_instance(parts_.root, record->id)
                              .append(instances::ChangeEvent{
                                  .at = parts_.clock.now(), .kind = *history, .subject = std::move(subject)})
                              .has_value();
      }
      change.outcome = std::move(effect);
    }
    out.push_back(std::move(change));
  }
  return out;
}

// The effect is Removed, so the history subject is the name exactly as requested; a disabled file
// keeps its suffix there.
Result<std::vector<ContentChange>> Content::delete_content(std::string_view instance, ProjectKind kind,
                                                           const std::vector<std::string>& files) const {
  return change_content(instance, files, [kind](const fs::path& game, const std::string& file) {
    using Change = std::pair<ContentEffect, std::optional<instances::ChangeKind>>;
    auto removed = items::remove(game, kind, file);
    if (!removed) return items::ContentResult<Change>(std::unexpected(removed.error()));
    return items::ContentResult<Change>(Change{Removed{}, instances::ChangeKind::ContentRemoved});
  });
}

Result<std::vector<ContentChange>> Content::set_content_state(std::string_view instance, ProjectKind kind,
                                                              const std::vector<std::string>& files,
                                                              bool enabled) const {
  return change_content(instance, files, [kind, enabled](const fs::path& game, const std::string& file) {
    using Change = std::pair<ContentEffect, std::optional<instances::ChangeKind>>;
    auto name = items::set_enabled(game, kind, file, enabled);
    if (!name) return items::ContentResult<Change>(std::unexpected(name.error()));
    // set_enabled gives back the name the file now has. The same name as requested means it was
    // already in the wanted state, so no history kind is passed on.
    if (*name == file) return items::ContentResult<Change>(Change{Unchanged{}, std::nullopt});
    return items::ContentResult<Change>(
        Change{Toggled{std::move(*name)},
               enabled ? instances::ChangeKind::ContentEnabled : instances::ChangeKind::ContentDisabled});
  });
}

// Imports each path on its own under one reservation and pairs its label with the resulting name
// or error. A failed import does not stop the ones after it. An empty list still needs the
// reservation and the record.
Result<std::vector<std::pair<std::string, items::ContentResult<std::string>>>> Content::import_content(
    std::string_view instance, ProjectKind kind, const std::vector<fs::path>& paths) const {
  auto lease = parts_.instances.reserve(instance);
  if (!lease) return std::unexpected(lease.error());
  auto record = parts_.instances.record(instance);
  if (!record) return std::unexpected(record.error());
  const fs::path game = game_folder(instance);
  std::vector<std::pair<std::string, items::ContentResult<std::string>>> out;
  for (const fs::path& path : paths) {
    // A path ending in a separator, such as "picked/", has no filename part, so the whole path is
    // shown instead of an empty label.
    std::string label = path.has_filename() ? display(path.filename()) : display(path);
    auto imported = items::import(game, kind, path);
    // A history entry that cannot be written never undoes the import.
    if (imported)
      instances::history::record_change(parts_.root, record->id, instances::ChangeKind::ContentAdded, *imported);
    // `imported` is moved only here, because the history entry above still reads the name from it.
    out.emplace_back(std::move(label), std::move(imported));
  }
  return out;
}

// Answers from the cache when it can, otherwise asks the source and stores the reply. An error
// returns before the store, so the next call asks again.
Result<DiscoverFilters> Content::discover_filters(std::string_view source) const {
  auto client = content_client(source);
  if (!client) return std::unexpected(client.error());
  {
    // The entry is copied into the result while the lock is held; the block ends the lock before
    // the source is asked.
    std::lock_guard lock(filters_->mutex);
    if (const auto found = filters_->by_source.find(client->id()); found != filters_->by_source.end())
      return found->second;
  }
  // Asked without the lock, so a slow source does not hold up callers reading the cache. Two first
  // calls may therefore both ask, and the reply stored last is the one kept.
  auto asked = client->filters();
  if (!asked) return std::unexpected(ServiceError(asked.error()));
  // `kinds` comes from the client's own abilities, the other lists from the source's reply.
  DiscoverFilters out{.source = client->id(),
                      .kinds = client->abilities(),
                      .categories = std::move(asked->categories),
                      .game_versions = std::move(asked->game_versions),
                      .loaders = std::move(asked->loaders)};
  std::lock_guard lock(filters_->mutex);
  filters_->by_source.insert_or_assign(out.source, out);
  return out;
}

}  // namespace tervane_core::content::installed
