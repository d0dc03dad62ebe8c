// The analyzer role: reads a game's log or crash text and answers likely causes. Also the game
// facts that decide whether an instance tab appears.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_api::analysis {

using plugin::HostContext;
using plugin::PluginResult;

struct ModFact {
  std::string id;  // as the mod declares it
  std::string name;
  std::string version;
  std::string file;
  bool operator==(const ModFact&) const = default;
};

// What the application knows of one game; shared read-only among the plug-ins of one listing.
struct GameFacts {
  std::string game_version;
  std::string loader;
  std::vector<ModFact> mods;
  std::optional<std::string> loader_version;
  std::uint32_t java_major = 0;
  std::uint32_t max_memory_mb = 0;
  bool operator==(const GameFacts&) const = default;
};

enum class AnalysisSource : std::uint8_t { GameLog, CrashReport, LaunchOutput };

struct AnalysisInput {
  std::string text;
  AnalysisSource source = AnalysisSource::GameLog;
  std::shared_ptr<const GameFacts> facts;
};

enum class Severity : std::uint8_t { Info, Warning, Error };

struct Finding {
  std::string id;  // stable across runs and languages
  std::string title;
  std::string detail;
  std::string evidence;
  Severity severity = Severity::Info;
  bool operator==(const Finding&) const = default;
};

class Analyzer {
 public:
  virtual ~Analyzer() = default;
  // Nothing found is an empty list, which is a success.
  virtual PluginResult<std::vector<Finding>> analyze(HostContext& host, const AnalysisInput& input) const = 0;
};

}  // namespace tervane_plugin_api::analysis
