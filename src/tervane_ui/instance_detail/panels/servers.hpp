// The servers sub-view's rules without widgets: which addresses one refresh pings, and which
// keys and menu entries of a server's row are usable.
//
//   for (const auto& address : ping_addresses(list)) host(PingServer{address});
//   auto keys = server_keys(position, list.size(), {.busy = page.busy(), ...});
#pragma once

#include <cstddef>
#include <string>
#include <span>
#include <vector>

#include "tervane_core/worlds/multiplayer/server_list.hpp"

namespace tervane_ui::instance_detail::panels::servers {

// One refresh pings at most this many addresses at once.
inline constexpr std::size_t ping_limit = 32;

// The list's addresses in list order, each once (byte for byte), the first `ping_limit`.
std::vector<std::string> ping_addresses(std::span<const tervane_core::worlds::multiplayer::ServerEntry> servers);

struct ServerKeys {
  bool enter = false;
  bool remove = false;  // delete and edit
  bool up = false;
  bool down = false;
  bool old_version = false;  // the enter key explains why it is off
  bool operator==(const ServerKeys&) const = default;
};
struct ServerRowState {
  bool busy = false;
  bool running = false;
  bool old_version = false;
};
ServerKeys server_keys(std::size_t position, std::size_t count, const ServerRowState& state);

}  // namespace tervane_ui::instance_detail::panels::servers
