/*
 * Dispatches a stored retry action to the operation it names and reduces that operation's outcome
 * to success or an error. The action is a variant, so one branch at most matches and the order of
 * the tests does not change the result. Launching operations share a block that also sets up an
 * update channel; the other branches call the Java, content or library service with the inputs
 * kept in the action. Where an operation returns a value, only its error is passed on, because a
 * retry has no caller waiting for the value.
 */
#include "tervane_core/launcher_service/retry_operations.hpp"

#include <filesystem>
#include <thread>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "tervane_core/content/conversions.hpp"
#include "tervane_core/content/installed/content_service.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/modpack_install.hpp"
#include "tervane_core/launching/install.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_runtime/channel.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::launcher_service {

Result<void> retry_task(LauncherService& service, const activity::RetryAction& action) {
  // The operation registers the token with its task, so the retry can be paused and cancelled.
  tervane_transfer::CancellationToken token;
  using activity::RetryAction;
  // These three are tested together because each launching call needs an update channel, and the
  // thread and closing guard below would be wasted on the other actions.
  if (std::holds_alternative<RetryAction::InstallInstance>(action.value) ||
      std::holds_alternative<RetryAction::RepairInstance>(action.value) ||
      std::holds_alternative<RetryAction::ChangeRuntime>(action.value)) {
    // Nobody shows a retry's launch messages; the drain ends once the channel is closed.
    tervane_runtime::Channel<launching::launcher::LaunchUpdate> updates;
    // Reads until recv gives nothing. The lambda takes no stop token, so the stop request a
    // jthread makes in its destructor does not end this loop; only closing the channel does.
    std::jthread drain([&updates] {
      while (updates.recv()) {
      }
    });
    // Must stay declared after drain. Locals are destroyed in reverse order, so on every return
    // the channel is closed first, then drain is joined, then the channel itself goes away.
    // Without this guard the join would wait forever on an open channel.
    struct Closer {
      tervane_runtime::Channel<launching::launcher::LaunchUpdate>& updates;
      ~Closer() { updates.close(); }
    } closer{updates};
    const auto& parts = service.launch_parts();
    if (const auto* install = std::get_if<RetryAction::InstallInstance>(&action.value)) {
      return launching::install_instance(parts, service.tasks(), install->instance, token, updates);
    }
    if (const auto* repair = std::get_if<RetryAction::RepairInstance>(&action.value)) {
      return launching::repair_instance(parts, service.tasks(), repair->instance, token, updates);
    }
    const auto& change = std::get<RetryAction::ChangeRuntime>(action.value);
    // Unlike the two calls above, this one is not returned directly: its success value is dropped
    // and only the error is moved into a Result<void>.
    auto changed = launching::change_runtime(parts, service.tasks(), change.instance, change.game_version,
                                             change.loader, change.loader_version, token, updates);
    if (!changed) return std::unexpected(std::move(changed.error()));
    return {};
  }
  if (const auto* java = std::get_if<RetryAction::InstallJava>(&action.value)) {
    // The token is moved here, which is fine because this branch returns on both paths and nothing
    // later reads it. The other branches pass the token itself and keep it alive until their call
    // returns.
    auto installed = service.java()->install_java_from(java->source, java->major, java->build, std::move(token));
    if (!installed) return std::unexpected(std::move(installed.error()));
    return {};
  }
  auto& content = service.content();
  if (const auto* install = std::get_if<RetryAction::InstallContent>(&action.value)) {
    // The action stores the kind in its API form, so it is converted to the content service's own
    // kind before the call, as in the version switch below.
    auto installed = content.install_from(install->instance, install->source, install->project, install->version,
                                          content::kind_from_api(install->kind), token);
    if (!installed) return std::unexpected(std::move(installed.error()));
    return {};
  }
  if (const auto* change = std::get_if<RetryAction::SwitchContent>(&action.value)) {
    auto switched =
        content.switch_content_version(change->instance, content::kind_from_api(change->kind), change->file_name,
                                       change->source, change->project, change->version_id, token);
    if (!switched) return std::unexpected(std::move(switched.error()));
    return {};
  }
  if (const auto* save = std::get_if<RetryAction::SaveVersion>(&action.value)) {
    auto saved = content.save_version_as(save->source, save->project, save->version_id,
                                         std::filesystem::path(save->path), token);
    if (!saved) return std::unexpected(std::move(saved.error()));
    return {};
  }
  if (const auto* copy = std::get_if<RetryAction::CopyInstance>(&action.value)) {
    auto copied = service.instance_library().copy_instance(copy->source, copy->name, copy->include_worlds, token);
    if (!copied) return std::unexpected(std::move(copied.error()));
    return {};
  }
  if (const auto* backup = std::get_if<RetryAction::BackupInstance>(&action.value)) {
    // The call's result is returned as it stands, with no value to strip as in the neighbouring
    // branches.
    return service.instance_library().backup_instance(backup->instance, std::filesystem::path(backup->path), token);
  }
  if (const auto* restore = std::get_if<RetryAction::RestoreBackup>(&action.value)) {
    auto restored = service.instance_library().restore_backup(std::filesystem::path(restore->path), token);
    if (!restored) return std::unexpected(std::move(restored.error()));
    return {};
  }
  if (const auto* pack = std::get_if<RetryAction::ImportPack>(&action.value)) {
    auto imported = service.instance_library().import_file(std::filesystem::path(pack->path), token);
    if (!imported) return std::unexpected(std::move(imported.error()));
    return {};
  }
  if (const auto* modpack = std::get_if<RetryAction::InstallModpack>(&action.value)) {
    // A modpack install takes the whole service rather than one part of it.
    auto installed = install_modpack(service, modpack->source, modpack->project, modpack->version, token);
    if (!installed) return std::unexpected(std::move(installed.error()));
    return {};
  }
  // The services of the other actions are not part of this build; each one's retry arrives
  // with its operation.
  return std::unexpected(ServiceError::unexpected(fmt::format("retrying {} is not available yet", action.action())));
}

}  // namespace tervane_core::launcher_service
