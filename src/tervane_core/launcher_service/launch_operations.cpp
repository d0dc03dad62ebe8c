/*
 * Decides whether a game can start and then runs it; the functions keep no state of their own and
 * ask the parts of the launcher service. `readiness` checks the folder, then the account, then
 * Java, and stops at the first obstacle, so a caller settles one and asks again. `launch` does not
 * call `readiness`, so the check is up to the caller. `launch_world` goes through `launch`, which
 * leaves the run to the launch parts and closes the update channel on the way out.
 */
#include "tervane_core/launcher_service/launch_operations.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "tervane_core/instances/access.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/launching/parts.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"

namespace tervane_core::launcher_service {
namespace {

namespace fs = std::filesystem;
using launching::GameExit;
using launching::launcher::LaunchUpdate;

// An account counts when its profile id can be formed and it is the selected one.
bool has_selected_account(const settings::LauncherSettings& settings) {
  if (!settings.selected_account) return false;
  for (const auto& account : settings.accounts) {
    if (account.profile_id() && account.key() == *settings.selected_account) return true;
  }
  return false;
}

Readiness java_readiness(LauncherService& service, std::string_view id) {
  auto answer = service.java()->instance_java(std::string(id));
  // A failed look-up and a game without a chosen runtime both count as ready, so this step blocks
  // only on a conflict it can name.
  if (!answer || !answer->chosen) return {Readiness::Ready{}};
  const auto& chosen = *answer->chosen;
  // An automatic pick never conflicts: only the game's own Java path can.
  const auto advised = chosen.advised_major();
  if (!chosen.from_game_path || !chosen.breaks_required() || !advised) return {Readiness::Ready{}};
  Readiness::JavaConflict conflict{.chosen = chosen.runtime.major, .needed = *advised};
  using Offer = Readiness::JavaConflict::Offer;
  // The automatic pick is offered only if it keeps the rule itself; otherwise a downloadable major
  // is. With neither, `offer` stays None and `offer_major` stays 0.
  if (answer->automatic && !answer->automatic->breaks_required()) {
    conflict.offer = Offer::Switch;
    conflict.offer_major = answer->automatic->runtime.major;
  } else if (answer->major_to_install) {
    conflict.offer = Offer::Download;
    conflict.offer_major = *answer->major_to_install;
  }
  return {conflict};
}

// Closes the channel however the launch ends: its reader learns the run is over.
struct Closer {
  explicit Closer(tervane_runtime::Channel<LaunchUpdate>& channel) : updates(channel) {}
  tervane_runtime::Channel<LaunchUpdate>& updates;
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
  ~Closer() { updates.close(); }
};

}  // namespace

Readiness readiness(LauncherService& service, std::string_view id, bool java_check) {
  std::error_code ec;
  // The layout stops the program on an id that is no plain name; such an id has no record
  // either, so only the later steps can find anything for it.
  if (storage::is_plain_component(id) && !fs::is_directory(service.layout().game(id), ec)) {
    // An unknown id falls through to the account step. An unreadable folder counts as missing too,
    // because `is_directory` answers false on an error.
    if (auto record = service.instances().record(id)) {
      return {Readiness::MissingFolder{.id = record->id, .name = record->name}};
    }
  }
  bool account = false;
  {
    // The inner scope drops the settings lock before the Java look-up begins.
    auto settings = service.settings()->lock();
    account = has_selected_account(settings->settings());
  }
  if (!account) return {Readiness::NoAccount{}};
  if (!java_check) return {Readiness::Ready{}};
  return java_readiness(service, id);
}

AfterLaunchWindow after_launch(LauncherService& service, std::string_view id) {
  AfterLaunchWindow after;
  after.hide = service.settings_operations().after_launch_for(id) == settings::AfterLaunch::Hide;
  // Coming back to the front is read from the launcher's preferences alone; a game's own choice
  // decides only `hide`.
  after.foreground_on_exit = service.settings()->lock()->settings().preferences.foreground_after_exit();
  return after;
}

Result<GameExit> launch(LauncherService& service, std::string_view id, std::optional<settings::QuickPlay> target,
                        tervane_runtime::Channel<LaunchUpdate>& updates,
                        const tervane_transfer::CancellationToken& token) {
  // Declared before the run so that an early error closes the channel too.
  const Closer closer{updates};
  if (target) return service.launch_parts().launch_world(id, std::move(*target), updates, token);
  return service.launch_parts().launch(id, std::nullopt, updates, token);
}

Result<GameExit> launch_world(LauncherService& service, std::string_view id, settings::QuickPlay target,
                              tervane_runtime::Channel<LaunchUpdate>& updates,
                              const tervane_transfer::CancellationToken& token) {
  return launch(service, id, std::move(target), updates, token);
}

Result<void> new_game_folder(LauncherService& service, std::string_view id) {
  return service.instance_library().new_game_folder(id);
}

}  // namespace tervane_core::launcher_service
