// Recognising installed files by SHA-1 and finding the versions that would update them.
//
//   auto known = identify(host, origins, files, std::nullopt);           // file id -> version now
//   auto newer = latest_for(host, origins, files, {"1.20.1", "fabric"});  // file id -> newest fit
//
// One request answers every file of a call; files sharing a hash share the answer. The update
// lookup asks channel by channel, widening from the installed version's channel (release, then
// beta, then alpha), so at most seven requests go out in all.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tervane_plugin_modrinth/modrinth.hpp"

namespace tervane_plugin_modrinth::updates {

using namespace modrinth;

struct Compatibility {
  std::string game_version;
  std::optional<std::string> loader;
};

struct Target {
  Compatibility compatibility;
  std::vector<std::string> version_types;
};

// "Modrinth requires a SHA-1 fingerprint" for a file without one; nothing is sent then.
PluginResult<content::VersionsByKey> identify(HostContext& host, const Origins& origins,
                                              const std::vector<content::FileIdentity>& files,
                                              const std::optional<Target>& target);
PluginResult<content::VersionsByKey> latest_for(HostContext& host, const Origins& origins,
                                                const std::vector<content::FileIdentity>& files,
                                                const Compatibility& compatibility);

}  // namespace tervane_plugin_modrinth::updates
