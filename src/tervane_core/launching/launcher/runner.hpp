// Launcher: one launch from a gathered `LaunchRequest` to a finished game. `prepare` makes the
// game launchable (memory check, release, launch plan, installation or repair); `launch` then
// picks Java, runs the before-launch hook and the before-start callback, opens the output file,
// starts the game, forwards its output and runs the after-exit hook.
//
//   Launcher launcher(network, chain, endpoints.asset_objects, java_requests);
//   launcher.on_spawned([&] { ... }).before_start([&] { return apply_options(); });
//   auto exit = launcher.launch(std::move(request), updates, token);   // blocks
//
// Everything the user sees goes out on `updates`; a failure also as the `Failed` signal, a
// cancelled launch as `Stopped`. Calls block; run them on a worker thread.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/accounts/account.hpp"
#include "tervane_core/endpoints.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/java/runtime.hpp"
#include "tervane_core/launching/launcher/java.hpp"
#include "tervane_core/launching/launcher/types.hpp"
#include "tervane_core/launching/process.hpp"
#include "tervane_core/settings/tuning.hpp"
#include "tervane_minecraft/catalog.hpp"
#include "tervane_minecraft/launch.hpp"
#include "tervane_minecraft/launch_plan.hpp"
#include "tervane_runtime/channel.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_core::network {
class Network;
}

namespace tervane_core::launching::launcher {

// Everything a launch or an install needs, gathered once and moved into the launcher.
struct LaunchRequest {
  instances::InstanceRecord record;
  std::optional<settings::QuickPlay> target{};
  tervane_minecraft::LaunchDirectories directories;
  accounts::AuthSession session;
  std::vector<java::JavaRuntime> runtimes{};
  settings::LaunchTuning launch_defaults{};
  // The catalogue's entry for the game version: its address and the SHA-1 the fetched
  // document must have. Absent when the game is present or the catalogue was unreadable.
  std::optional<tervane_minecraft::CatalogEntry> release{};
  std::optional<std::string> loader_url{};
  std::optional<std::uint32_t> default_max_memory_mb{};
  std::optional<std::uint32_t> default_min_memory_mb{};
  // Forge and NeoForge: where the installer's published digest is fetched from.
  Endpoints endpoints{};
};

class Launcher {
 public:
  // `java_installer`: where Java installs are asked for; none fails a launch without Java.
  // `asset_base`: the asset object service (`Endpoints::asset_objects`).
  Launcher(const network::Network& network, tervane_transfer::SourceChain chain, std::string asset_base,
           std::shared_ptr<JavaRequests> java_installer = nullptr);

  // Called once the game process exists.
  Launcher& on_spawned(std::function<void()> notify);
  // Called before the game starts (game options); a failure text ends the launch with it.
  Launcher& before_start(std::function<std::expected<void, std::string>()> prepare_settings);

  std::expected<tervane_minecraft::LaunchPlan, LaunchServiceError> prepare(
      const LaunchRequest& request, tervane_runtime::Channel<LaunchUpdate>& updates,
      const tervane_transfer::CancellationToken& token) const;

  std::expected<GameExit, LaunchServiceError> launch(LaunchRequest request,
                                                     tervane_runtime::Channel<LaunchUpdate>& updates,
                                                     const tervane_transfer::CancellationToken& token) const;

  const LaunchJava& java() const noexcept { return java_; }

  // Forge and NeoForge: builds the patched client from the installer's processors unless it is
  // in place (libraries placed, Java chosen for `plan`, processors run). Notes go to `updates`.
  std::expected<void, LaunchServiceError> finish_loader(const LaunchRequest& request,
                                                        const tervane_minecraft::LaunchPlan& plan,
                                                        tervane_runtime::Channel<LaunchUpdate>& updates,
                                                        const tervane_transfer::CancellationToken& token) const;

 private:
  std::expected<GameExit, LaunchServiceError> launch_inner(const LaunchRequest& request,
                                                           tervane_runtime::Channel<LaunchUpdate>& updates,
                                                           const tervane_transfer::CancellationToken& token) const;

  const network::Network* network_;
  tervane_transfer::SourceChain chain_;
  std::string asset_base_;
  LaunchJava java_;
  std::function<void()> spawned_;
  std::function<std::expected<void, std::string>()> before_start_;
};

}  // namespace tervane_core::launching::launcher
