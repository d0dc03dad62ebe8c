// The launch service behind the play button: from an instance id to the recorded end of the
// play session. It owns what surrounds the game run: the instance's lease and running-game
// hold, the session state in the shared context, the session marker, the launch request, the
// bound game options before start and after exit, Java installs the run asks for, and the
// history record. The run itself is the `Launcher`.
//
//   LaunchParts parts{layout, instances, &database, network, java, endpoints, hub};
//   tervane_runtime::Channel<LaunchUpdate> updates;            // read by the launch screen
//   auto exit = parts.launch(id, std::nullopt, updates, token);  // blocks until the game ended
//
// `request` gathers a `LaunchRequest` without launching (installs use it too). Calls block;
// run them on a worker thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/launching/coordinator.hpp"
#include "tervane_core/launching/launcher/runner.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/launcher_settings.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_runtime/channel.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::instances {
class Instances;
class InstanceStore;
struct SessionEnd;
}  // namespace tervane_core::instances
namespace tervane_core::java::installations {
class Java;
}
namespace tervane_core::context {
class ContextHub;
}
namespace tervane_core::storage {
class Database;
}
namespace tervane_core::plugins {
class PluginHost;
}
namespace tervane_core::activity {
class Tasks;
}

namespace tervane_core::launching {

// The target with its text trimmed, or the store's launch-settings error that refuses it: a
// world named by anything but a valid save folder, a server address that is not host[:port]
// with a port from 1 to 65535.
Result<settings::QuickPlay> checked_target(settings::QuickPlay target);

// After a game ran: marks it installed and records the session (history and play time). The
// session is recorded even when marking fails; the first failure is returned. Call with the
// store lock held.
Result<void> record_game_end(instances::InstanceStore& store, std::string_view id, std::uint64_t started,
                             const instances::SessionEnd& end);

struct PreparedRequest {
  launcher::LaunchRequest request;
  tervane_transfer::SourceChain chain;
};

struct LaunchParts {
  storage::Layout layout;
  instances::Instances& instances;
  // Where bound game options live; none leaves every game's options alone.
  storage::Database* database = nullptr;
  network::Network network;
  const java::installations::Java& java;
  Endpoints endpoints;
  context::ContextHub context;
  // The launch session of an account of any kind (the accounts service's). None: offline
  // accounts get their plain session and every other kind is refused.
  std::function<Result<accounts::AuthSession>(const settings::AccountEntry&)> session_for{};
  // The automatic-Java marks; none: every launch uses the game's own Java setting.
  Launching* launching = nullptr;
  // Where the launch's start and end events go; none: the plug-ins hear of no launch.
  plugins::PluginHost* plugins = nullptr;

  // A launch needs the chosen account's session; installing files needs none, so an install
  // works before any account exists and never signs anybody in.
  enum class Purpose { Launch, Install };

  Result<PreparedRequest> request(std::string_view id, std::optional<settings::QuickPlay> target,
                                  const tervane_transfer::CancellationToken& token = {},
                                  Purpose purpose = Purpose::Launch) const;
  Result<PreparedRequest> request_for(instances::InstanceRecord record, const storage::LaunchFolders& folders,
                                      std::optional<settings::QuickPlay> target,
                                      const tervane_transfer::CancellationToken& token = {},
                                      Purpose purpose = Purpose::Launch) const;

  // Runs the launch to the game's end. `updates` receives the launch's signals and lines. A
  // game that exits before it reported its start fails with "the game exited before it
  // started (exit code {})"; its session is recorded all the same.
  Result<GameExit> launch(std::string_view id, std::optional<settings::QuickPlay> target,
                          tervane_runtime::Channel<launcher::LaunchUpdate>& updates,
                          const tervane_transfer::CancellationToken& token) const;

  // `launch` into a world or a server: the target's text trimmed and checked first. A target
  // that cannot be used fails with the store's launch-settings error before anything happens
  // (no lease, no history entry, no update).
  Result<GameExit> launch_world(std::string_view id, settings::QuickPlay target,
                                tervane_runtime::Channel<launcher::LaunchUpdate>& updates,
                                const tervane_transfer::CancellationToken& token) const;

  // Installs or repairs a game as its launch would prepare it, without starting it, on the
  // activity task `task`; Java installs the preparation needs are served.
  Result<void> install_serving_java(launcher::LaunchRequest request, tervane_transfer::SourceChain chain,
                                    tervane_runtime::Channel<launcher::LaunchUpdate>& updates,
                                    const tervane_transfer::CancellationToken& token, activity::Tasks& tasks,
                                    std::uint64_t task) const;

  // Serves the Java installs a run asks for on `requests` while `run` runs; returns its result.
  template <class Run>
  auto serving_java(Run&& run, launcher::JavaRequests& requests, const tervane_transfer::CancellationToken& token) const
      -> decltype(run());

 private:
  void serve_java(launcher::JavaRequests& requests, const tervane_transfer::CancellationToken& token) const;
};

template <class Run>
auto LaunchParts::serving_java(Run&& run, launcher::JavaRequests& requests,
                               const tervane_transfer::CancellationToken& token) const -> decltype(run()) {
  std::jthread server([&] { serve_java(requests, token); });
  struct Closer {
    launcher::JavaRequests& requests;
    ~Closer() { requests.close(); }
  } closer{requests};
  return run();
}

}  // namespace tervane_core::launching
