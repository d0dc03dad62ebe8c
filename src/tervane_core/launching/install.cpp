#include "tervane_core/launching/install.hpp"

#include <utility>

#include <fmt/format.h>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/launching/parts.hpp"

namespace tervane_core::launching {
namespace {

using activity::RetryAction;
using activity::TaskAction;
using activity::TaskCategory;
using activity::TaskLabel;

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blank = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(blank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// Install or repair: the same pass on the stored game, then the installed mark.
Result<void> reinstall(const LaunchParts& parts, activity::Tasks& tasks, std::string_view id,
                       const tervane_transfer::CancellationToken& token,
                       tervane_runtime::Channel<launcher::LaunchUpdate>& updates, bool repair) {
  auto lease = parts.instances.reserve(id);
  if (!lease) return std::unexpected(std::move(lease.error()));
  auto prepared = parts.request(id, std::nullopt, token, LaunchParts::Purpose::Install);
  if (!prepared) return std::unexpected(std::move(prepared.error()));

  const std::string game(id);
  auto task = tasks
                  .begin(repair ? TaskCategory::Repair : TaskCategory::Install,
                         TaskLabel::typed(repair ? TaskAction::RepairGame : TaskAction::InstallGame,
                                          prepared->request.record.name),
                         game, token)
                  .retrying(repair ? RetryAction{RetryAction::RepairInstance{game}}
                                   : RetryAction{RetryAction::InstallInstance{game}});
  Result<void> result = parts.install_serving_java(std::move(prepared->request), std::move(prepared->chain), updates,
                                                   token, tasks, task.id());
  if (result) {
    auto marked = parts.instances.lock()->mark_installed(id, true);
    if (!marked) {
      result = std::unexpected(ServiceError(std::move(marked.error())));
    } else if (repair) {
      instances::history::record_change(parts.layout.root(), id, instances::ChangeKind::Repaired, "game files");
    }
  }
  tasks.end(std::move(task), result);
  return result;
}

}  // namespace

std::string loader_text(instances::Loader loader, const std::optional<std::string>& version) {
  std::string text(instances::display_name(loader));
  if (version) text += ' ' + *version;
  return text;
}

Result<void> install_instance(const LaunchParts& parts, activity::Tasks& tasks, std::string_view id,
                              const tervane_transfer::CancellationToken& token,
                              tervane_runtime::Channel<launcher::LaunchUpdate>& updates) {
  return reinstall(parts, tasks, id, token, updates, false);
}

Result<void> repair_instance(const LaunchParts& parts, activity::Tasks& tasks, std::string_view id,
                             const tervane_transfer::CancellationToken& token,
                             tervane_runtime::Channel<launcher::LaunchUpdate>& updates) {
  return reinstall(parts, tasks, id, token, updates, true);
}

Result<instances::InstanceRecord> change_runtime(const LaunchParts& parts, activity::Tasks& tasks, std::string_view id,
                                                 std::string_view game_version, instances::Loader loader,
                                                 const std::optional<std::string>& loader_version,
                                                 const tervane_transfer::CancellationToken& token,
                                                 tervane_runtime::Channel<launcher::LaunchUpdate>& updates) {
  auto lease = parts.instances.reserve(id);
  if (!lease) return std::unexpected(std::move(lease.error()));
  const std::string version(trimmed(game_version));
  std::optional<std::string> loader_at;
  if (loader != instances::Loader::Vanilla) {
    const auto given = loader_version ? trimmed(*loader_version) : std::string_view();
    // Checked before the game version, so two blanks report the loader version.
    if (given.empty()) return std::unexpected(ServiceError(launcher::LaunchServiceError::no_loader_version()));
    loader_at = std::string(given);
  }
  if (version.empty()) {
    return std::unexpected(ServiceError(instances::StoreError::invalid_launch("the game version is empty")));
  }
  auto stored = parts.instances.record(id);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (stored->game_version == version && stored->loader == loader && stored->loader_version == loader_at) {
    return std::unexpected(
        ServiceError(instances::StoreError::invalid_launch("that is already this game's version and loader")));
  }

  instances::InstanceRecord changed = *stored;
  changed.game_version = version;
  changed.loader = loader;
  changed.loader_version = loader_at;
  const auto folders = parts.instances.lock()->directories(changed);
  auto prepared = parts.request_for(std::move(changed), folders, std::nullopt, token, LaunchParts::Purpose::Install);
  if (!prepared) return std::unexpected(std::move(prepared.error()));

  auto task = tasks
                  .begin(TaskCategory::Update, TaskLabel::typed(TaskAction::ChangeVersion, stored->name),
                         std::string(id), token)
                  .retrying(RetryAction{RetryAction::ChangeRuntime{std::string(id), version, loader, loader_at}});
  Result<void> result = parts.install_serving_java(std::move(prepared->request), std::move(prepared->chain), updates,
                                                   token, tasks, task.id());
  if (result) {
    auto set = parts.instances.lock()->set_runtime(id, version, loader, loader_at);
    if (!set) result = std::unexpected(ServiceError(std::move(set.error())));
  }
  tasks.end(std::move(task), result);
  if (!result) return std::unexpected(std::move(result.error()));

  instances::history::record_change(
      parts.layout.root(), id, instances::ChangeKind::GameVersionChanged,
      fmt::format("{} {} → {} {}", stored->game_version, loader_text(stored->loader, stored->loader_version), version,
                  loader_text(loader, loader_at)));
  return parts.instances.record(id);
}

}  // namespace tervane_core::launching
