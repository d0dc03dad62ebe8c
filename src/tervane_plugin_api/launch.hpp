// The launch-observer role: told when a launched game starts and ends; and the Discord game
// status a plug-in hands to the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_api::launch {

using plugin::HostContext;
using plugin::PluginResult;

struct LaunchTarget {
  struct World {
    std::string name;
    bool operator==(const World&) const = default;
  };
  struct Server {
    std::string address;
    bool operator==(const Server&) const = default;
  };
  std::variant<World, Server> value;
  bool operator==(const LaunchTarget&) const = default;
};

// 0 ended normally, 1 crashed or failed after the spawn, 2 never reported its start, 3 stopped
// by the launcher.
using LaunchOutcome = std::uint8_t;

struct LaunchEvent {
  struct Start {
    std::string name;
    std::string game_version;
    std::string loader;  // "Vanilla", "Fabric", "Forge", "NeoForge" or "Quilt"
    std::optional<LaunchTarget> target;
    bool operator==(const Start&) const = default;
  };
  struct End {
    std::uint64_t seconds = 0;
    LaunchOutcome outcome = 0;
    bool operator==(const End&) const = default;
  };
  std::variant<Start, End> value;
  bool operator==(const LaunchEvent&) const = default;
};

struct DiscordActivity {
  std::string application_id;  // decimal digits
  std::optional<std::string> details;
  std::optional<std::string> state;
  bool operator==(const DiscordActivity&) const = default;
};

class LaunchObserver {
 public:
  virtual ~LaunchObserver() = default;
  virtual PluginResult<> observe(HostContext& host, const LaunchEvent& event) const = 0;
};

}  // namespace tervane_plugin_api::launch
