// Log analysis through the host: every enabled analyzer over one log or crash report, one after
// another, each finding tagged with the plug-in that made it (`PluginHost::analyze`).
//
//   auto findings = host->analyze(AnalysisInput{log_text, AnalysisSource::GameLog, facts});
//   // ordered by plug-in id, then in each analyzer's own order; never fails
#pragma once

#include <string>

#include "tervane_plugin_api/analysis.hpp"

namespace tervane_core::plugins::analysis {

struct PluginFinding {
  std::string plugin_id;
  tervane_plugin_api::analysis::Finding finding;
  bool operator==(const PluginFinding&) const = default;
};

}  // namespace tervane_core::plugins::analysis
