/*
 * Picks the distinct addresses to ping from a server list and works out a row's usable keys from
 * its position and state.
 */
#include "tervane_ui/instance_detail/panels/servers.hpp"

#include <algorithm>

namespace tervane_ui::instance_detail::panels::servers {

std::vector<std::string> ping_addresses(std::span<const tervane_core::worlds::multiplayer::ServerEntry> servers) {
  std::vector<std::string> out;
  for (const auto& server : servers) {
    // Only distinct addresses are counted, so repeats do not use up the limit.
    if (out.size() == ping_limit) break;
    if (std::ranges::find(out, server.ip) == out.end()) out.push_back(server.ip);
  }
  return out;
}

ServerKeys server_keys(std::size_t position, std::size_t count, const ServerRowState& state) {
  const bool locked = state.busy || state.running;
  // Writing position + 1 < count avoids count - 1, which would wrap at zero.
  return {.enter = !locked && !state.old_version,
          .remove = !locked,
          .up = !locked && position > 0,
          .down = !locked && position + 1 < count,
          .old_version = state.old_version};
}

}  // namespace tervane_ui::instance_detail::panels::servers
