// Installing a version from a content source into a game, and saving a version's file.
#include <algorithm>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/content/conversions.hpp"
#include "tervane_core/content/fitting.hpp"
#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/intent.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/network/read_unless_cancelled.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_transfer/engine.hpp"

namespace tervane_core::content::installed {
namespace {

namespace fs = std::filesystem;
using activity::RetryAction;
using activity::TaskAction;
using activity::TaskCategory;
using activity::TaskLabel;

// A file at the destination may stay only when it is a regular file with the SHA-1 expected.
Result<void> check_destination(const tervane_transfer::TransferRequest& request, const std::string& name) {
  // Runs before the transfer, so a different file already at the destination is refused rather
  // than replaced.
  std::error_code code;
  const auto status = fs::status(request.destination, code);
  // A path whose status cannot be read is let through like a missing one; this check refuses only
  // what it can see.
  if (code || status.type() == fs::file_type::not_found) return {};
  // A folder, a request without a digest, or a digest of another kind cannot prove that the
  // content is the same, so each of them ends in the error below.
  if (status.type() == fs::file_type::regular && request.expected_digest &&
      request.expected_digest->kind == tervane_transfer::ContentDigest::Kind::Sha1) {
    auto sha1 = items::sha1_hex(request.destination);
    // A file that cannot be hashed counts as different.
    if (sha1 && *sha1 == request.expected_digest->hex) return {};
  }
  return std::unexpected(ServiceError(ContentError::already_exists(name)));
}

}  // namespace

// Asks Modrinth for download addresses of files known only by SHA-1, with one request for all
// hashes. This is a best effort: no client, no hashes or a failed lookup give an empty map, and a
// hash without an address is absent from the result.
std::map<std::string, std::string> Content::elsewhere(const std::vector<std::string>& sha1s) const {
  std::map<std::string, std::string> out;
  auto client = catalog_client(*parts_.plugins, Catalog::Modrinth);
  if (!client || sha1s.empty()) return out;
  std::vector<FileHashes> hashes;
  for (const std::string& sha1 : sha1s) hashes.push_back({.sha1 = sha1, .murmur2 = std::nullopt});
  auto known = client->identify(hashes);
  if (!known) return out;
  for (const auto& [sha1, version] : *known) {
    // A version can list several files, so the one with the same SHA-1 is searched for instead of
    // taking the first. Letter case in the hex text is ignored, and a file without an address is
    // no help here.
    const auto file = std::ranges::find_if(version.files, [&](const VersionFile& candidate) {
      return !candidate.url.empty() && candidate.sha1 &&
             tervane_text::ascii_lower(*candidate.sha1) == tervane_text::ascii_lower(sha1);
    });
    if (file != version.files.end()) out.emplace(sha1, file->url);
  }
  return out;
}

// Tries the file's own address first, then one found through its SHA-1. If neither exists, the
// error carries the file name and download page so that the user can fetch it by hand.
Result<std::vector<std::string>> Content::file_sources(const tervane_transfer::SourceChain& chain,
                                                       const VersionFile& file) const {
  if (!file.url.empty()) return chain.candidates(file.url);
  if (file.sha1) {
    const auto found = elsewhere({*file.sha1});
    if (auto address = found.find(*file.sha1); address != found.end()) return chain.candidates(address->second);
  }
  return std::unexpected(ServiceError::manual_download(file.filename, file.download_page));
}

// Gathers what both installing and saving start from: the chain of download sources and the
// project's version list. Each step runs on the network executor under the cancellation token, and
// the first failure ends the sequence.
Result<std::pair<tervane_transfer::SourceChain, std::vector<Version>>> Content::versions_for(
    std::string_view source, std::string_view project, const tervane_transfer::CancellationToken& token) const {
  auto& executor = parts_.network->executor();
  const network::Network* net = &*parts_.network;
  auto chain = network::read_unless_cancelled(token, executor, [net] { return net->chain(); });
  if (!chain) return std::unexpected(chain.error());
  // The closures own copies of the source id, the project id and the client, because a string_view
  // would tie the work on the executor to the caller's text. `this` and the network are held as
  // plain pointers, so the service has to outlive that work.
  auto client =
      network::read_unless_cancelled(token, executor, [this, id = std::string(source)] { return content_client(id); });
  if (!client) return std::unexpected(client.error());
  auto versions = network::read_unless_cancelled(
      token, executor, [client = *client, id = std::string(project)]() -> Result<std::vector<Version>> {
        auto listed = client.versions(id);
        if (!listed) return std::unexpected(ServiceError(listed.error()));
        return std::move(*listed);
      });
  if (!versions) return std::unexpected(versions.error());
  return std::pair{std::move(*chain), std::move(*versions)};
}

Result<void> Content::download(tervane_transfer::TransferRequest request,
                               const tervane_transfer::CancellationToken& token, std::uint64_t task) const {
  auto engine = parts_.network->transfer_engine();
  // Subscribed before the transfer starts, so that its first events reach the task's progress too.
  auto events = engine.subscribe();
  auto outcome = tasks().metered(task, std::move(events), [&] { return engine.transfer(std::move(request), token); });
  if (!outcome) return std::unexpected(ServiceError(outcome.error()));
  return {};
}

// Common path of both public installs: reserve the game, copy its record, open a task, do the
// work, and close the task with the outcome.
Result<std::string> Content::install_from(std::string_view instance, std::string_view source, std::string_view project,
                                          std::optional<std::string> version, ProjectKind kind,
                                          const tervane_transfer::CancellationToken& token) const {
  // Held until this method returns, so the reservation covers the download and the history entry
  // as well as the lookup.
  auto lease = parts_.instances.reserve(instance);
  if (!lease) return std::unexpected(lease.error());
  std::optional<instances::InstanceRecord> record;
  {
    // The store is locked only while the record is copied; the long download below runs without
    // that lock.
    auto store = parts_.instances.lock();
    if (auto found = store->get(instance)) record = *found;
  }
  if (!record) return std::unexpected(ServiceError::no_instance(std::string(instance)));
  // Begun only after the game is found, so an unknown game returns an error without leaving a task
  // behind. The retry keeps the version as it was requested: nullopt stays nullopt, which leaves
  // the choice open for the next attempt.
  auto task = tasks()
                  .begin(TaskCategory::Download, TaskLabel::typed(TaskAction::InstallContent, std::string(project)),
                         record->id, token)
                  .retrying(RetryAction{RetryAction::InstallContent{.instance = record->id,
                                                                    .kind = kind_to_api(kind),
                                                                    .source = std::string(source),
                                                                    .project = std::string(project),
                                                                    .version = version}});
  auto result = install_content_inner(*record, source, project, version, kind, token, task.id());
  // Reached on success and on failure alike, since the inner method returns its errors as values;
  // the task is closed with the same result the caller gets.
  tasks().end(std::move(task), result);
  return result;
}

Result<std::string> Content::install_version(std::string_view instance, std::string_view source,
                                             std::string_view project, std::string version, ProjectKind kind,
                                             const tervane_transfer::CancellationToken& token) const {
  // A version named here must still fit the game; it is not installed on the strength of its id
  // alone.
  return install_from(instance, source, project, std::move(version), kind, token);
}

Result<std::string> Content::install_content(std::string_view instance, std::string_view source,
                                             std::string_view project, ProjectKind kind,
                                             const tervane_transfer::CancellationToken& token) const {
  // No version given means that the best fitting one is picked from the list.
  return install_from(instance, source, project, std::nullopt, kind, token);
}

// Everything that can refuse the install comes before the download: the choice of version, the
// addresses, the request, the folder and the destination. The history entry comes last.
Result<std::string> Content::install_content_inner(const instances::InstanceRecord& record, std::string_view source,
                                                   std::string_view project, const std::optional<std::string>& version,
                                                   ProjectKind kind, const tervane_transfer::CancellationToken& token,
                                                   std::uint64_t task) const {
  auto listed = versions_for(source, project, token);
  if (!listed) return std::unexpected(listed.error());
  // These names refer into `listed`, and `chosen` below points into its versions, so the list must
  // stay alive and unchanged until the request is built.
  auto& [chain, versions] = *listed;
  const Version* chosen = nullptr;
  if (version) {
    // An id that is missing and one that does not fit end in the same error. For example, a
    // version for 1.19.2 is refused in a 1.20.1 game.
    const auto found = std::ranges::find(versions, *version, &Version::id);
    if (found != versions.end() && fits(*found, kind, record.game_version, record.loader)) chosen = &*found;
  } else {
    chosen = pick_version(versions, kind, record.game_version, record.loader);
  }
  if (chosen == nullptr) return std::unexpected(ServiceError::no_fitting_version());
  const fs::path game = game_folder(record.id);
  std::vector<std::string> addresses;
  // Without an install file the addresses stay empty, and the outcome is left to
  // `install_request`.
  if (const VersionFile* file = chosen->install_file()) {
    // The chain and the file are copied into the closure, so the work on the executor does not
    // point into the local list.
    auto sources = network::read_unless_cancelled(token, parts_.network->executor(),
                                                  [this, chain, file = *file] { return file_sources(chain, file); });
    if (!sources) return std::unexpected(sources.error());
    addresses = std::move(*sources);
  }
  auto request = install_request(kind, *chosen, game, std::move(addresses));
  if (!request) return std::unexpected(ServiceError::install_failed(request.error().message()));
  // Taken now because the request is moved into the download; the history entry and the return
  // value both need the name afterwards.
  const std::string name = display(request->destination.filename());
  if (auto folder = items::folder(game, kind); !folder) return std::unexpected(ServiceError(folder.error()));
  if (auto free = check_destination(*request, name); !free) return std::unexpected(free.error());
  if (auto done = download(std::move(*request), token, task); !done) return std::unexpected(done.error());
  // Written only after the transfer succeeded, so a failed or cancelled download leaves no entry.
  // If writing it fails, the caller gets an I/O error although the file is already in place.
  auto logged = instances::HistoryLog::for_instance(parts_.root, record.id)
                    .append(instances::ChangeEvent{
                        .at = parts_.clock.now(), .kind = instances::ChangeKind::ContentAdded, .subject = name});
  if (!logged) return std::unexpected(ServiceError::io(logged.error().message(), logged.error().code()));
  return name;
}

// Saves to a path the caller chose, outside any game: nothing is reserved, the task belongs to no
// instance, and no history is written.
Result<std::string> Content::save_version_as(std::string_view source, std::string_view project,
                                             std::string_view version_id, const fs::path& destination,
                                             const tervane_transfer::CancellationToken& token) const {
  auto task = tasks()
                  .begin(TaskCategory::Download, TaskLabel::typed(TaskAction::DownloadContent, std::string(project)),
                         std::nullopt, token)
                  .retrying(RetryAction{RetryAction::SaveVersion{.source = std::string(source),
                                                                 .project = std::string(project),
                                                                 .version_id = std::string(version_id),
                                                                 .path = display(destination)}});
  auto result = save_version_inner(source, project, version_id, destination, token, task.id());
  tasks().end(std::move(task), result);
  return result;
}

Result<std::string> Content::save_version_inner(std::string_view source, std::string_view project,
                                                std::string_view version_id, const fs::path& destination,
                                                const tervane_transfer::CancellationToken& token,
                                                std::uint64_t task) const {
  auto listed = versions_for(source, project, token);
  if (!listed) return std::unexpected(listed.error());
  auto& [chain, versions] = *listed;
  // Looked up by id alone. The file is not going into a game, so game version and loader are not
  // compared; the error means only that the id is not in the list.
  const auto found = std::ranges::find(versions, version_id, &Version::id);
  if (found == versions.end()) return std::unexpected(ServiceError::no_fitting_version());
  const VersionFile* file = found->install_file();
  if (file == nullptr) return std::unexpected(ServiceError::install_failed("this version has no file"));
  // Refused before any address is looked up, so a file that cannot be checked never gets as far as
  // a download.
  if (!checkable(*file)) return std::unexpected(ServiceError::install_failed(std::string(unchecked_file_text)));
  auto addresses = network::read_unless_cancelled(token, parts_.network->executor(),
                                                  [this, chain, file = *file] { return file_sources(chain, file); });
  if (!addresses) return std::unexpected(addresses.error());
  auto request = tervane_transfer::TransferRequest::create("save:" + found->project_id + ":" + found->id,
                                                           std::move(*addresses), destination);
  // A size of 0 stands for unknown; passing it on would demand an empty file.
  if (request && file->size != 0) request->expected_size = file->size;
  // Adding the digest consumes the request and stores the outcome back in the same variable, so
  // the one check below covers both creating the request and this step. The size has to be set
  // before the move.
  if (request && file->sha1) request = std::move(*request).expect_sha1(*file->sha1);
  if (!request) return std::unexpected(ServiceError::install_failed(request.error().message()));
  // Without a digest whatever file is already there would pass as the saved version.
  if (!request->expected_digest) request->reuse_existing = false;
  if (auto done = download(std::move(*request), token, task); !done) return std::unexpected(done.error());
  // Gives the name the source uses for the file, which may differ from the last part of
  // `destination`.
  return file->filename;
}

}  // namespace tervane_core::content::installed
