// The launcher service's launch operations, as the UI's launch controller runs them on its
// threads: the readiness check before a start (what must be settled first), the after-launch
// look-up (what happens to the launcher window around the game), the launch itself with or
// without a world or server to enter, and making a missing game folder.
//
//   auto ready = readiness(service, id, true);                  // before asking anything
//   tervane_runtime::Channel<LaunchUpdate> updates;             // read by the launch screen
//   auto exit = launch(service, id, std::nullopt, updates, token);   // blocks until the game ended
//
// Calls block; run them off the UI thread. `launch` closes `updates` when it returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tervane_core/error.hpp"
#include "tervane_core/launching/launcher/types.hpp"
#include "tervane_core/launching/process.hpp"
#include "tervane_core/settings/tuning.hpp"
#include "tervane_runtime/channel.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::launcher_service {

class LauncherService;

// What stands between a game and its start, first found first: its folder, an account, Java.
struct Readiness {
  struct Ready {
    bool operator==(const Ready&) const = default;
  };
  // The game's folder does not exist; its record does.
  struct MissingFolder {
    std::string id;
    std::string name;
    bool operator==(const MissingFolder&) const = default;
  };
  // No saved account is the selected one.
  struct NoAccount {
    bool operator==(const NoAccount&) const = default;
  };
  // The Java the game's own setting picks breaks a rule the game version holds to.
  struct JavaConflict {
    enum class Offer : std::uint8_t { Switch, Download, None };
    Offer offer = Offer::None;
    std::uint32_t offer_major = 0;  // the installed (Switch) or downloadable (Download) major
    std::uint32_t chosen = 0;       // the major of the runtime the game's settings pick
    std::uint32_t needed = 0;       // the advised major
    bool operator==(const JavaConflict&) const = default;
  };

  std::variant<Ready, MissingFolder, NoAccount, JavaConflict> value;

  bool operator==(const Readiness&) const = default;
};

// Never fails: an error met on the way (a record or a Java answer that cannot be read) counts
// as nothing to settle for that step. `java_check` off skips the Java step.
Readiness readiness(LauncherService& service, std::string_view id, bool java_check);

struct AfterLaunchWindow {
  bool hide = false;               // hide the launcher while the game runs
  bool foreground_on_exit = true;  // bring it back when the game ends
  bool operator==(const AfterLaunchWindow&) const = default;
};

// The game's own after-launch choice, else the launcher's; and whether to come back at the end.
AfterLaunchWindow after_launch(LauncherService& service, std::string_view id);

// Runs the game to its end (see `LaunchParts::launch`); with a target, the target is trimmed and
// checked first and a refused one fails before anything happens. Closes `updates` on return.
Result<launching::GameExit> launch(LauncherService& service, std::string_view id,
                                   std::optional<settings::QuickPlay> target,
                                   tervane_runtime::Channel<launching::launcher::LaunchUpdate>& updates,
                                   const tervane_transfer::CancellationToken& token);

// `launch` into a world or a server: the store's launch-settings error for a target that cannot
// be used, with no lease taken and nothing sent.
Result<launching::GameExit> launch_world(LauncherService& service, std::string_view id, settings::QuickPlay target,
                                         tervane_runtime::Channel<launching::launcher::LaunchUpdate>& updates,
                                         const tervane_transfer::CancellationToken& token);

// Makes the game's empty folder (with its missing parents); an existing folder is fine.
Result<void> new_game_folder(LauncherService& service, std::string_view id);

}  // namespace tervane_core::launcher_service
