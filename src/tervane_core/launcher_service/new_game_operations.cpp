/*
 * Fetches the version lists a new game is chosen from and downloads a game's files. The lists come
 * straight from the version readers, given the service's network and endpoints. The download runs
 * the install on the calling thread while a second thread empties its message channel.
 */
#include "tervane_core/launcher_service/new_game_operations.hpp"

#include <thread>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launching/install.hpp"
#include "tervane_core/minecraft/versions.hpp"
#include "tervane_runtime/channel.hpp"

namespace tervane_core::launcher_service {

Result<std::vector<tervane_minecraft::CatalogEntry>> game_versions(LauncherService& service,
                                                                  const tervane_transfer::CancellationToken& token) {
  return minecraft::versions::game_versions(service.network(), service.endpoints(), token);
}

Result<std::vector<minecraft::LoaderVersion>> loader_versions(LauncherService& service, std::string_view game_version,
                                                              instances::Loader loader,
                                                              const tervane_transfer::CancellationToken& token) {
  return minecraft::versions::loader_versions(game_version, service.network(), loader, service.endpoints(), token);
}

Result<void> download_game_files(LauncherService& service, std::string_view id) {
  tervane_runtime::Channel<launching::launcher::LaunchUpdate> updates;
  // Nobody shows these messages; the drain ends once the install closes the channel.
  std::jthread drain([&updates] {
    while (updates.recv()) {
    }
  });
  // Declared after `drain`, so it is destroyed first: the channel closes, the loop ends, and only
  // then does the thread's destructor join it. The other way round, the join would wait on a loop
  // that nothing ends.
  struct Closer {
    tervane_runtime::Channel<launching::launcher::LaunchUpdate>& updates;
    ~Closer() { updates.close(); }
  } closer{updates};
  const tervane_transfer::CancellationToken token;
  return launching::install_instance(service.launch_parts(), service.tasks(), id, token, updates);
}

}  // namespace tervane_core::launcher_service
