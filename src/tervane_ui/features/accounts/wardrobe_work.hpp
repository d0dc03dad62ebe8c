// The wardrobe's changes as core calls: which appearance and library operations each
// `WardrobeAction` runs, in order, on the worker pool. The page (`Accounts::run_wardrobe`) runs
// this in the background and hands the end to the wardrobe on the UI thread.
//
//   auto ran = run_wardrobe_action(*service, key, action::Wear{id});
//   if (ran && ran->confirm) ...   // an online change: read the profile again to see it
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tervane_core/error.hpp"
#include "tervane_ui/wardrobe/wardrobe_action.hpp"

namespace tervane_core::launcher_service {
class LauncherService;
}
namespace tervane_transfer {
class CancellationToken;
}

namespace tervane_ui::features::accounts {

struct RunOutcome {
  // The cape step that failed after the skin changed: the `Cape` action that repeats it.
  std::optional<std::pair<wardrobe::WardrobeAction, tervane_core::ServiceError>> retry;
  // The game profile changed, so it must be read again to show the change.
  bool confirm = false;
};

struct RunFailure {
  tervane_core::ServiceError error;
  // Steps before the failing one changed the library (an import before a bad file, a replaced
  // picture whose id moved): the wardrobe must list it again.
  bool library_changed = false;
};

using RunResult = std::expected<RunOutcome, RunFailure>;

// Runs the core calls of one action for the account; stops at the first failure. Blocks.
[[nodiscard]] RunResult run_wardrobe_action(tervane_core::launcher_service::LauncherService& service,
                                            const std::string& key, const wardrobe::WardrobeAction& action);

// Whether the profile's active skin is the library skin; given up as cancelled once the token
// fires. Blocks.
[[nodiscard]] tervane_core::Result<bool> verified(tervane_core::launcher_service::LauncherService& service,
                                                  const std::string& key, const std::string& id,
                                                  const tervane_transfer::CancellationToken& token);

}  // namespace tervane_ui::features::accounts
