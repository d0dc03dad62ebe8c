// The built-in Discord plug-in: shows the game being played as the user's Discord status and
// clears it when the game ends. It only observes launches; the host publishes the activity.
//
//   auto plugin = std::make_shared<Discord>(std::string(launcher_version));  // off by default
//
// Several games may run at once: the status shows the one started last and falls back to an
// earlier one still running when the last ends. A new settings revision forgets every launch.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "tervane_plugin_api/launch.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_discord::discord {

using namespace tervane_plugin_api::plugin;
using tervane_plugin_api::launch::LaunchEvent;

inline constexpr std::string_view plugin_id = "tervane.discord";

// The built-in application id, used when the `application_id` setting is blank.
std::string_view builtin_application_id();

// `text` without NUL characters, cut to at most 128 bytes at a character boundary.
std::string bounded(std::string_view text);

class Discord final : public Plugin, public tervane_plugin_api::launch::LaunchObserver {
 public:
  explicit Discord(std::string version) : version_(std::move(version)) {}

  Manifest manifest() const override;
  const tervane_plugin_api::launch::LaunchObserver* launch_observer() const override { return this; }
  PluginResult<> observe(HostContext& host, const LaunchEvent& event) const override;

 private:
  std::string version_;
  // One observe call at a time, held across the call to the host so updates cannot cross.
  mutable std::mutex mutex_;
  mutable std::uint64_t seen_revision_ = 0;                      // guarded by mutex_
  mutable std::map<std::uint64_t, LaunchEvent::Start> running_;  // guarded by mutex_
};

}  // namespace tervane_plugin_discord::discord
