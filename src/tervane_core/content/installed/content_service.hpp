// Content: the core's installed-content service. It reaches the content sources through the
// plug-in host, lists and recognises the mods, resource packs and shader packs of a game by
// content hash (SHA-1, and the CurseForge fingerprint for sources that need it) with the
// recognition cache, looks up newest fitting versions and project summaries, and applies the
// user's translation switch to project texts.
//
//   Content content({.plugins = host, .root = data_root, .network = network, .tasks = tasks,
//                    .instances = instances, .settings = settings, .translations = translations});
//   auto files = content.hashed_content("my-game", ProjectKind::mod);
//   auto seen = content.recognize(pointers_to(*files), record, CachePolicy::Fresh);
//
// Every operation blocks; callers run it on a worker. Listing and recognising take no game
// lease; the sources are asked one after another, each only about what the ones before it did
// not know.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/clock.hpp"
#include "tervane_core/content/client.hpp"
#include "tervane_core/content/installed/content_tab.hpp"
#include "tervane_core/content/installed/items.hpp"
#include "tervane_core/content/installed/pending.hpp"
#include "tervane_core/content/installed/recognition_cache.hpp"
#include "tervane_core/content/model.hpp"
#include "tervane_core/content/translation/translation_service.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/instances/modpack/pack_index.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/preferences.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::plugins {
class PluginHost;
}
namespace tervane_core::settings {
class SharedSettings;
}
namespace tervane_core::instances {
enum class ChangeKind : std::uint8_t;
}

namespace tervane_core::content::installed {

// One content source as the Discover page lists it.
struct ContentSourceInfo {
  std::string id{};
  std::string name{};
  std::optional<Catalog> catalog{};
  bool operator==(const ContentSourceInfo&) const = default;
};

// How far one request trusts the recognition cache's stored answers.
enum class CachePolicy : std::uint8_t {
  CachedOnly,  // any stored answer, also expired; no source is asked
  Fresh,       // unexpired answers; the rest is asked
  Refresh,     // the source is asked about everything; stored answers serve only when it fails
};

struct HashedFile {
  ContentItem item{};
  std::filesystem::path path{};
  std::optional<std::string> sha1{};  // none for a folder or an unreadable file
};

struct Recognized {
  std::string source{};
  std::string source_name{};
  Version version{};
  bool operator==(const Recognized&) const = default;
};

struct Recognition {
  std::vector<std::string> failures{};
  std::map<std::string, Recognized> recognized{};                             // by SHA-1
  std::map<std::string, Version> newest{};                                    // by SHA-1
  std::map<std::pair<std::string, std::string>, ProjectSummary> summaries{};  // by (source, project)
};

// What the project detail page shows; versions newest first, without changelogs.
struct ProjectDetail {
  Project project{};
  std::vector<Version> versions{};
  std::string source{};
  std::string source_name{};
};

struct InstalledProject {
  std::string file_name{};
  std::string version_id{};
  std::optional<std::string> update{};
  bool operator==(const InstalledProject&) const = default;
};

// A project that a version needs or suggests, with the version that would be installed for it.
struct DependencyNeed {
  std::string project_id{};
  std::string title{};               // the project id when the source gave no title
  std::optional<Version> version{};  // none when nothing fits the game
  bool operator==(const DependencyNeed&) const = default;
};

struct DependencyReport {
  std::vector<DependencyNeed> required{};  // not installed yet, breadth first, four levels deep
  std::vector<DependencyNeed> optional{};
  std::vector<std::string> incompatible{};  // titles of installed projects the version rules out
  bool operator==(const DependencyReport&) const = default;
};

using FilePair = std::pair<std::string, std::filesystem::path>;  // (SHA-1, path)

namespace recognize {

template <class T>
struct Split {
  std::vector<std::pair<std::size_t, T>> hits;
  std::vector<std::size_t> misses;
};

// Which keys the cache answers under the policy, and which must be asked, by index.
template <class T>
Split<T> split(const std::vector<std::string>& keys, const std::map<std::string, Stored<T>>& stored,
               CachePolicy policy) {
  Split<T> out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto found = stored.find(keys[i]);
    if (found == stored.end()) {
      if (policy != CachePolicy::CachedOnly) out.misses.push_back(i);
    } else if (policy == CachePolicy::CachedOnly || (policy == CachePolicy::Fresh && found->second.fresh)) {
      out.hits.emplace_back(i, found->second.value);
    } else {
      out.misses.push_back(i);
    }
  }
  return out;
}

}  // namespace recognize

// Lifetimes of the answers written to the recognition cache, in seconds.
inline constexpr std::uint64_t identified_lifetime = 2'592'000;
inline constexpr std::uint64_t unknown_file_lifetime = 86'400;
inline constexpr std::uint64_t newest_lifetime = 1'800;
inline constexpr std::uint64_t summary_lifetime = 1'800;

namespace sources {

// The content tab's rows for the listed (item, SHA-1) pairs, in their order. A row gets an
// update only when its file is enabled, recognised, and not itself a file of the newest version.
std::vector<ContentEntry> assemble(const std::vector<std::pair<ContentItem, std::optional<std::string>>>& listed,
                                   const std::map<std::string, Recognized>& recognized,
                                   const std::map<std::pair<std::string, std::string>, ProjectSummary>& summaries,
                                   const std::map<std::string, Version>& newest);

}  // namespace sources

struct ContentParts {
  std::shared_ptr<plugins::PluginHost> plugins{};
  // The data folder; the recognition cache lives at "cache/content.sqlite" under it.
  std::filesystem::path root{};
  // Downloads and translation; none: neither is offered.
  std::optional<network::Network> network{};
  // Where installs and updates are reported; installs and updates need it.
  std::optional<activity::Tasks> tasks{};
  instances::Instances& instances;
  std::shared_ptr<settings::SharedSettings> settings{};
  std::shared_ptr<translation::TranslationService> translations{};
  const Clock& clock = Clock::system();
};

class Content {
 public:
  // Opens nothing and creates no file.
  explicit Content(const ContentParts& parts);

  // --- sources ---
  // Never another source than the one named: "no content source is available" or
  // "could not reach the service: {} stopped: {}".
  Result<ContentClient> content_client(std::string_view source) const;
  std::vector<ContentSourceInfo> content_sources() const;

  // --- translation ---
  settings::TranslationPreferences translation_preferences() const;
  // `Disabled` when translation is off, was switched while the work ran, or `token` (the
  // caller's: nobody waits for the answer any more) was cancelled.
  std::expected<translation::TranslatedDocument, translation::TranslationError> translate_body(
      std::string_view source, std::string_view project, std::string_view text, TextFormat format,
      const tervane_transfer::CancellationToken& token = tervane_transfer::CancellationToken()) const;
  // Translated summaries by project id; nothing reaches the caller as an error.
  std::map<std::string, std::string> translate_summaries(
      std::string_view source, const std::vector<std::pair<std::string, std::string>>& items) const;

  // --- recognition ---
  Result<std::vector<HashedFile>> hashed_content(std::string_view instance, ProjectKind kind) const;
  std::vector<FileHashes> file_hashes(const std::vector<FilePair>& pairs, const ContentClient& client) const;
  // Versions by SHA-1, and the source's failure text when it could not be asked.
  std::pair<std::map<std::string, Version>, std::optional<std::string>> identified(const ContentClient& client,
                                                                                   const std::vector<FilePair>& pairs,
                                                                                   CachePolicy policy) const;
  // Never fails; every failure becomes a text in `failures`.
  Recognition recognize(const std::vector<const HashedFile*>& files,
                        const std::optional<instances::InstanceRecord>& record, CachePolicy policy) const;

  // --- project detail ---
  // Read-only: no lease, no task.
  Result<ProjectDetail> project_detail(std::string_view source, std::string_view project) const;
  // With changelogs, newest first.
  Result<std::vector<Version>> project_versions(std::string_view source, std::string_view project) const;
  Result<std::string> version_changelog(std::string_view source, std::string_view project,
                                        std::string_view version_id) const;

  // --- the content tab ---
  // Listing and recognising take no lease; changes and imports hold the game's lease.
  Result<std::vector<ContentItem>> content(std::string_view instance, ProjectKind kind) const;
  // Recognition troubles land in `failures`; only the record and the listing can fail the call.
  Result<ContentList> content_details(std::string_view instance, ProjectKind kind, CachePolicy policy) const;
  // One result per name, in order; a file that fails does not stop the others.
  Result<std::vector<ContentChange>> delete_content(std::string_view instance, ProjectKind kind,
                                                    const std::vector<std::string>& files) const;
  Result<std::vector<ContentChange>> set_content_state(std::string_view instance, ProjectKind kind,
                                                       const std::vector<std::string>& files, bool enabled) const;
  // Per path: its label (the file name) and the installed name or why it was refused.
  Result<std::vector<std::pair<std::string, items::ContentResult<std::string>>>> import_content(
      std::string_view instance, ProjectKind kind, const std::vector<std::filesystem::path>& paths) const;
  // Asked of the source once per run; failures are not kept.
  Result<DiscoverFilters> discover_filters(std::string_view source) const;

  // --- pending manual downloads ---
  // A missing or undecodable file is an empty list.
  Result<std::vector<instances::modpack::PendingDownload>> pending_downloads(std::string_view instance) const;
  // An empty list deletes the file.
  Result<void> save_pending_downloads(std::string_view instance,
                                      const std::vector<instances::modpack::PendingDownload>& list) const;
  // Places each given file where the entry with its SHA-1 wants it and drops that entry.
  Result<std::vector<std::pair<std::string, AddedFile>>> add_pending_files(
      std::string_view instance, const std::vector<std::filesystem::path>& paths) const;

  // --- installed projects ---
  Result<std::map<std::string, InstalledProject>> installed_projects(std::string_view instance, std::string_view source,
                                                                     ProjectKind kind) const;
  std::map<std::string, Version> newest(const ContentClient& client, const std::vector<FilePair>& pairs,
                                        const instances::InstanceRecord& record, CachePolicy policy) const;
  std::vector<ProjectSummary> summaries(const ContentClient& client, const std::vector<std::string>& project_ids,
                                        CachePolicy policy) const;

  // --- installing ---
  // The installed file's name. Holds the game's lease and an activity task throughout.
  Result<std::string> install_from(std::string_view instance, std::string_view source, std::string_view project,
                                   std::optional<std::string> version, ProjectKind kind,
                                   const tervane_transfer::CancellationToken& token) const;
  Result<std::string> install_version(std::string_view instance, std::string_view source, std::string_view project,
                                      std::string version, ProjectKind kind,
                                      const tervane_transfer::CancellationToken& token) const;
  // The best fitting version.
  Result<std::string> install_content(std::string_view instance, std::string_view source, std::string_view project,
                                      ProjectKind kind, const tervane_transfer::CancellationToken& token) const;
  Result<std::string> install_content_inner(const instances::InstanceRecord& record, std::string_view source,
                                            std::string_view project, const std::optional<std::string>& version,
                                            ProjectKind kind, const tervane_transfer::CancellationToken& token,
                                            std::uint64_t task) const;
  // What else a version needs before it is installed. Only reads: no lease, no task. Anything but
  // a mod gets the empty report.
  Result<DependencyReport> dependency_report(std::string_view instance, std::string_view source,
                                             std::string_view project, std::optional<std::string> version,
                                             ProjectKind kind) const;
  // Replaces an installed file by another listed version of its project; a disabled file stays
  // disabled. Gives the new file's enabled name. Holds the game's lease and a task throughout.
  Result<std::string> switch_content_version(std::string_view instance, ProjectKind kind, std::string_view file_name,
                                             std::string_view source, std::string_view project,
                                             std::string_view version_id,
                                             const tervane_transfer::CancellationToken& token) const;
  Result<std::string> switch_inner(std::string_view instance, ProjectKind kind, std::string_view file_name,
                                   std::string_view source, std::string_view project, std::string_view version_id,
                                   const tervane_transfer::CancellationToken& token, std::uint64_t task) const;
  // Saves one named version's file to `destination`; no game is involved.
  Result<std::string> save_version_as(std::string_view source, std::string_view project, std::string_view version_id,
                                      const std::filesystem::path& destination,
                                      const tervane_transfer::CancellationToken& token) const;
  Result<std::string> save_version_inner(std::string_view source, std::string_view project, std::string_view version_id,
                                         const std::filesystem::path& destination,
                                         const tervane_transfer::CancellationToken& token, std::uint64_t task) const;
  // Candidate addresses of a file: its own through the mirrors, else the same SHA-1 in the
  // Modrinth catalogue, else a manual download.
  Result<std::vector<std::string>> file_sources(const tervane_transfer::SourceChain& chain,
                                                const VersionFile& file) const;
  // Download addresses by SHA-1 in the Modrinth catalogue; every failure gives an empty map.
  std::map<std::string, std::string> elsewhere(const std::vector<std::string>& sha1s) const;

  const RecognitionCache& cache() const noexcept { return cache_; }
  const ContentParts& parts() const noexcept { return parts_; }

 private:
  std::filesystem::path game_folder(std::string_view instance) const;
  bool translating() const;
  // The text for recognition when no source is enabled.
  std::string no_source_text() const;
  // The chain, the client and the project's versions, each read under cancellation.
  Result<std::pair<tervane_transfer::SourceChain, std::vector<Version>>> versions_for(
      std::string_view source, std::string_view project, const tervane_transfer::CancellationToken& token) const;
  // Downloads the request on the shared budget, metered onto the task.
  Result<void> download(tervane_transfer::TransferRequest request, const tervane_transfer::CancellationToken& token,
                        std::uint64_t task) const;

  // The file operation for one name: its effect and the history change it makes, if any.
  using FileChange = std::function<items::ContentResult<std::pair<ContentEffect, std::optional<instances::ChangeKind>>>(
      const std::filesystem::path& game, const std::string& file)>;
  Result<std::vector<ContentChange>> change_content(std::string_view instance, const std::vector<std::string>& files,
                                                    const FileChange& operation) const;

  // The task board's handle (installs and updates need one).
  activity::Tasks tasks() const { return *parts_.tasks; }
  ContentParts parts_;
  RecognitionCache cache_;
  std::shared_ptr<DiscoverFilterCache> filters_;
};

}  // namespace tervane_core::content::installed
