// Updates and version switches of installed content files.
#include "tervane_core/content/installed/updates.hpp"

#include <algorithm>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/content/conversions.hpp"
#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/content/installed/items.hpp"
#include "tervane_core/content/intent.hpp"
#include "tervane_core/display.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/network/read_unless_cancelled.hpp"
#include "tervane_transfer/engine.hpp"

namespace tervane_core::content::installed {

namespace fs = std::filesystem;

namespace updates {

// Downloads the new version into the game first and removes the old file only afterwards, so a
// failed transfer returns before the old file is removed. Returns the new file's name without any
// disabled suffix.
std::expected<std::string, UpdateError> apply(tervane_transfer::TransferEngine& engine, const ContentUpdate& update,
                                              const fs::path& game, std::vector<std::string> addresses,
                                              const tervane_transfer::CancellationToken& token) {
  auto request = install_request(update.kind, update.version, game, std::move(addresses));
  if (!request) return std::unexpected(UpdateError(UpdateError::Kind::Intent, request.error().message()));
  // Without a digest the current file of the same name would pass as the new version unchanged.
  if (!request->expected_digest) request->reuse_existing = false;
  const VersionFile* file = update.version.install_file();
  if (file == nullptr) return std::unexpected(UpdateError(UpdateError::Kind::Intent, IntentError::no_file().message()));
  // Taken before the transfer, so a version without an installable file fails before anything is
  // downloaded.
  const std::string name = file->filename;
  auto done = engine.transfer(std::move(*request), token);
  if (!done) return std::unexpected(UpdateError(UpdateError::Kind::Transfer, done.error().message()));
  // With equal names the transfer has already replaced the old file, and removing it would delete
  // the new one. A disabled "a.jar.disabled" updated to "a.jar" has a different name and is
  // removed here. If removal fails, the new file is already in place and the call still reports an
  // error.
  if (name != update.file_name) {
    if (auto removed = items::remove(game, update.kind, update.file_name); !removed)
      return std::unexpected(UpdateError(UpdateError::Kind::Content, removed.error().message()));
  }
  return name;
}

}  // namespace updates

namespace {

constexpr std::string_view disabled_suffix = ".disabled";

// Looks at the entry itself without following links, so a dangling link still occupies its name.
// An error other than "not found" counts as absent.
bool present(const fs::path& path) {
  std::error_code code;
  return fs::symlink_status(path, code).type() != fs::file_type::not_found && !code;
}

}  // namespace

// Wraps the switch in a task that can be watched and retried. The work itself is in switch_inner;
// here the task is begun, and ended with the result whether it succeeded or failed.
Result<std::string> Content::switch_content_version(std::string_view instance, ProjectKind kind,
                                                    std::string_view file_name, std::string_view source,
                                                    std::string_view project, std::string_view version_id,
                                                    const tervane_transfer::CancellationToken& token) const {
  // The lease is a local, so the instance stays reserved until this function returns, after the
  // task has ended.
  auto lease = parts_.instances.reserve(instance);
  if (!lease) return std::unexpected(lease.error());
  // Only checks that the record can be read. Failing here or at the lease returns before a task is
  // begun, so no task appears for it.
  if (auto record = parts_.instances.record(instance); !record) return std::unexpected(record.error());
  // The retry action holds its own strings, because the string views passed in may not outlive
  // this call.
  auto task =
      tasks()
          .begin(activity::TaskCategory::Update,
                 activity::TaskLabel::typed(activity::TaskAction::SwitchContentVersion, std::string(file_name)),
                 std::string(instance), token)
          .retrying(activity::RetryAction{activity::RetryAction::SwitchContent{.instance = std::string(instance),
                                                                               .kind = kind_to_api(kind),
                                                                               .file_name = std::string(file_name),
                                                                               .source = std::string(source),
                                                                               .project = std::string(project),
                                                                               .version_id = std::string(version_id)}});
  auto result = switch_inner(instance, kind, file_name, source, project, version_id, token, task.id());
  tasks().end(std::move(task), result);
  return result;
}

// Runs its checks on the version, names and current file before the transfer, then installs,
// restores the disabled state and records the change. The order matters: everything up to the
// transfer can fail without having altered the content folder.
Result<std::string> Content::switch_inner(std::string_view instance, ProjectKind kind, std::string_view file_name,
                                          std::string_view source, std::string_view project,
                                          std::string_view version_id, const tervane_transfer::CancellationToken& token,
                                          std::uint64_t task) const {
  auto listed = versions_for(source, project, token);
  if (!listed) return std::unexpected(listed.error());
  // These are references into listed, and target below points into versions, so listed must stay
  // alive and unchanged until the end.
  auto& [chain, versions] = *listed;
  // Any listed version may be the target: switching back to an older or unfitting one is the user's call.
  const auto target = std::ranges::find(versions, version_id, &Version::id);
  if (target == versions.end()) return std::unexpected(ServiceError::no_fitting_version());
  const fs::path game = game_folder(instance);
  auto folder = items::folder(game, kind);
  if (!folder) return std::unexpected(ServiceError(folder.error()));
  // The suffix is 9 characters long. For "a.jar.disabled" the stem below is the first 5 of 14
  // characters, "a.jar", which is the form that compares with a version's file name.
  const bool was_disabled = file_name.size() >= 9 && file_name.ends_with(disabled_suffix);
  const VersionFile* file = target->install_file();
  if (file == nullptr) return std::unexpected(ServiceError::no_fitting_version());
  const std::string new_name = file->filename;
  const std::string_view stem =
      was_disabled ? file_name.substr(0, file_name.size() - disabled_suffix.size()) : file_name;
  // A name equal to the stem belongs to the file being switched, so it is no clash. Otherwise both
  // forms are checked, because a disabled file of the new name would collide once the new one is
  // disabled.
  if (new_name != stem && (present(*folder / new_name) || present(*folder / (new_name + std::string(disabled_suffix)))))
    return std::unexpected(ServiceError(ContentError::already_exists(new_name)));
  // The name comes from outside; it must stay inside the content folder.
  if (!is_safe_file_name(file_name))
    return std::unexpected(ServiceError(ContentError::unsafe_name(std::string(file_name))));
  // The current file must be readable before anything is downloaded over it.
  if (auto current = items::sha1_hex(*folder / fs::path(std::string(file_name))); !current)
    return std::unexpected(ServiceError::io(current.error().message(), current.error()));
  // The lambda holds copies of the chain and the file, so it does not depend on this function's
  // locals; it still uses this object through its captured pointer.
  auto addresses = network::read_unless_cancelled(token, parts_.network->executor(),
                                                  [this, chain, file = *file] { return file_sources(chain, file); });
  if (!addresses) return std::unexpected(addresses.error());
  auto engine = parts_.network->transfer_engine();
  // Subscribed before the transfer starts, so that the task can follow its events from the
  // beginning.
  auto events = engine.subscribe();
  const updates::ContentUpdate update{.file_name = std::string(file_name), .version = *target, .kind = kind};
  // The lambda moves the addresses out, so it can serve for one run only.
  auto applied = tasks().watching(task, std::move(events), false,
                                  [&] { return updates::apply(engine, update, game, std::move(*addresses), token); });
  // The kind of update error is dropped here; only its message reaches the caller.
  if (!applied) return std::unexpected(ServiceError::install_failed(applied.error().message()));
  // The new version arrives enabled under its plain name, so the disabled state is applied again.
  // If the version's own file name already equals the disabled name, there is nothing to do. A
  // failure here leaves the new version installed but returns before the history entry.
  if (was_disabled && new_name != file_name) {
    if (auto off = items::set_enabled(game, kind, new_name, false); !off)
      return std::unexpected(ServiceError(off.error()));
  }
  // Reached only when every step above succeeded. The name recorded and returned is the plain one,
  // even when the file has just been disabled.
  instances::history::record_change(parts_.root, instance, instances::ChangeKind::ContentUpdated, new_name);
  return new_name;
}

}  // namespace tervane_core::content::installed
