/*
 * Turns a catalogue project into a new game. The inner function looks up the project's versions,
 * picks one and its file, downloads that into a folder named after the task, imports it and stores
 * where the game came from. The outer function wraps this in an activity task that can be retried
 * and counts the files left for the user. The task's id ties the parts together: it names the
 * folder, meters the download and is passed to the import.
 */
#include "tervane_core/launcher_service/modpack_install.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/intent.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/network/read_unless_cancelled.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_transfer/engine.hpp"

namespace tervane_core::launcher_service {

namespace modpack_install {

using content::Version;

// The requested version, else the one with the greatest publication text (a tie goes to the
// later one listed).
const Version* chosen_version(const std::vector<Version>& versions, const std::optional<std::string>& wanted) {
  // A requested id that is not listed gives null, not the newest version, so the caller never gets
  // another version than it asked for. The returned pointer refers into `versions`, which must
  // outlive it.
  if (wanted) {
    const auto found = std::ranges::find(versions, *wanted, &Version::id);
    return found == versions.end() ? nullptr : &*found;
  }
  const Version* newest = nullptr;
  for (const auto& version : versions) {
    // The dates are compared as text, which follows time when they share one format from the year
    // down: 2024-10-01 beats 2024-09-30.
    if (newest == nullptr || version.published >= newest->published) newest = &version;
  }
  return newest;
}

// Expects a task that has already begun and leaves ending it to the caller, so it may return at
// any step.
Result<instances::InstanceRecord> inner(LauncherService& service, std::string_view source, std::string_view project,
                                        const std::optional<std::string>& version,
                                        const tervane_transfer::CancellationToken& token, std::uint64_t task) {
  const network::Network* net = &service.network();
  auto& executor = net->executor();
  auto& content = service.content();
  auto chain = network::read_unless_cancelled(token, executor, [net] { return net->chain(); });
  if (!chain) return std::unexpected(std::move(chain.error()));
  // `source` is a view, so the read is given a string of its own.
  auto client = network::read_unless_cancelled(
      token, executor, [&content, id = std::string(source)] { return content.content_client(id); });
  if (!client) return std::unexpected(std::move(client.error()));
  auto versions = network::read_unless_cancelled(
      token, executor, [client = *client, id = std::string(project)]() -> Result<std::vector<Version>> {
        auto listed = client.versions_in(id, false);
        if (!listed) return std::unexpected(ServiceError(listed.error()));
        return std::move(*listed);
      });
  if (!versions) return std::unexpected(std::move(versions.error()));
  // `chosen` and `file` point into `*versions`, so that list has to stay unchanged to the end,
  // where the project id is still read.
  const Version* chosen = chosen_version(*versions, version);
  if (chosen == nullptr) return std::unexpected(ServiceError::no_fitting_version());
  const content::VersionFile* file = chosen->install_file();
  if (file == nullptr) return std::unexpected(ServiceError::no_fitting_version());
  // The name comes from the source and becomes part of a path below, so it is checked before
  // `pack` is built. A name such as ../x.mrpack would lead out of the folder.
  if (!content::is_safe_file_name(file->filename))
    return std::unexpected(ServiceError::install_failed(fmt::format("unsafe file name {}", quoted(file->filename))));
  if (!content::checkable(*file))
    return std::unexpected(ServiceError::install_failed(std::string(content::unchecked_file_text)));

  // A folder of this install's own: two installs of one file at once would otherwise replace
  // and delete each other's pack. One that a killed run left is cleared at the next start.
  const std::filesystem::path folder = service.layout().downloads() / std::to_string(task);
  // Task 7 with the file Sky.mrpack gives downloads/7/Sky.mrpack.
  const std::filesystem::path pack = folder / file->filename;
  auto addresses = network::read_unless_cancelled(
      token, executor, [&content, chain = *chain, file = *file] { return content.file_sources(chain, file); });
  if (!addresses) return std::unexpected(std::move(addresses.error()));
  auto request = tervane_transfer::TransferRequest::create("pack:" + chosen->id, std::move(*addresses), pack);
  // A size of 0 is taken as not known; passing it on would demand an empty file.
  if (request && file->size != 0) request->expected_size = file->size;
  // `expect_sha1` can itself fail and turn `request` into an error, so the single check for a bad
  // request comes after it.
  if (request && file->sha1) request = std::move(*request).expect_sha1(*file->sha1);
  if (!request) return std::unexpected(ServiceError::install_failed(request.error().message()));

  // Whatever happens from here on, the pack file does not stay behind.
  struct Removal {
    std::filesystem::path path;
    ~Removal() {
      // The overload with an error code keeps a failed removal from throwing out of the
      // destructor, and a folder that was never created is no error.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } removal{folder};
  auto engine = net->transfer_engine();
  // The subscription is an argument, so it exists before the transfer starts inside the callback.
  // The request is moved from there, so the callback may run only once.
  auto downloaded =
      service.tasks().metered(task, engine.subscribe(), [&] { return engine.transfer(std::move(*request), token); });
  if (!downloaded) return std::unexpected(ServiceError(downloaded.error()));
  auto imported = service.instance_library().import_pack_from(pack, token, task);
  if (!imported) return imported;
  // A version that names no project still belongs to the project asked for.
  const std::string origin_project = chosen->project_id.empty() ? std::string(project) : chosen->project_id;
  const std::string origin = content::ProjectOrigin{.source = client->id(), .project_id = origin_project}.stored();
  {
    // The lock covers just this write. A failed write does not undo the install, and the returned
    // record gets the origin only if the store did, so the two agree.
    auto store = service.instances().lock();
    if (store->set_source_project(imported->id, origin)) imported->source_project = origin;
  }
  return imported;
}

}  // namespace modpack_install

Result<ModpackInstall> install_modpack(LauncherService& service, std::string_view source, std::string_view project,
                                       const std::optional<std::string>& version,
                                       const tervane_transfer::CancellationToken& token) {
  using activity::RetryAction;
  // The retry keeps strings of its own, since `source` and `project` are views that may be gone
  // when the user retries. No game exists yet, hence the empty instance id.
  auto task = service.tasks()
                  .begin(activity::TaskCategory::Install,
                         activity::TaskLabel::typed(activity::TaskAction::InstallModpack, std::string(project)),
                         std::nullopt, token)
                  .retrying(RetryAction{RetryAction::InstallModpack{
                      .source = std::string(source), .project = std::string(project), .version = version}});
  auto result = modpack_install::inner(service, source, project, version, token, task.id());
  // The game's id is known only now and must be attached before the task is moved into `end`.
  if (result) task.about(result->id);
  service.tasks().end(std::move(task), result);
  if (!result) return std::unexpected(std::move(result.error()));
  std::size_t manual = 0;
  // If the pending list cannot be read the count stays 0, as the game is already installed. The id
  // is used here before the record is moved out below.
  if (auto pending = service.content().pending_downloads(result->id)) manual = pending->size();
  return ModpackInstall{.record = std::move(*result), .manual = manual};
}

}  // namespace tervane_core::launcher_service
