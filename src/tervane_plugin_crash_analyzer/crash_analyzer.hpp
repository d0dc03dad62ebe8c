// The built-in crash analyzer plug-in: offers only the analyzer role and needs no files,
// network or settings; it reads the analysis text and the call's locale.
//
//   auto plugin = std::make_shared<CrashAnalyzer>(std::string(launcher_version));
//   // registered first among the built-in plug-ins
#pragma once

#include <string>

#include "tervane_plugin_api/analysis.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_plugin_crash_analyzer::crash_analyzer {

using namespace tervane_plugin_api::plugin;
using tervane_plugin_api::analysis::AnalysisInput;
using tervane_plugin_api::analysis::Finding;

inline constexpr std::string_view plugin_id = "tervane.crash-analyzer";

class CrashAnalyzer final : public Plugin, public tervane_plugin_api::analysis::Analyzer {
 public:
  // `version`: the application's version, shown as the plug-in's own.
  explicit CrashAnalyzer(std::string version) : version_(std::move(version)) {}

  Manifest manifest() const override;
  const tervane_plugin_api::analysis::Analyzer* analyzer() const override { return this; }
  PluginResult<std::vector<Finding>> analyze(HostContext& host, const AnalysisInput& input) const override;

 private:
  std::string version_;
};

}  // namespace tervane_plugin_crash_analyzer::crash_analyzer
