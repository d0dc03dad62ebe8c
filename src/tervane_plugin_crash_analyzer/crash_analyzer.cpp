/*
 * Introduces the analyzer to the host and passes each log to the rule table, the call's locale
 * choosing the language of the findings.
 */
#include "tervane_plugin_crash_analyzer/crash_analyzer.hpp"

#include "tervane_plugin_crash_analyzer/rules.hpp"

namespace tervane_plugin_crash_analyzer::crash_analyzer {

Manifest CrashAnalyzer::manifest() const {
  Manifest manifest;
  manifest.id = std::string(plugin_id);
  manifest.name = Words{"崩溃与日志分析", "Crash and log analysis"};
  manifest.description = Words{"从游戏日志中找出可能的原因，提供排查建议。",
                               "Finds likely causes in game logs and suggests what to check."};
  manifest.version = version_;
  manifest.api_version = 1;
  manifest.enabled_by_default = true;
  return manifest;
}

// A log that matches no rule gives an empty list, not an error.
PluginResult<std::vector<Finding>> CrashAnalyzer::analyze(HostContext& host, const AnalysisInput& input) const {
  const std::string locale = host.locale();
  return rules::analyze(input.text, locale);
}

}  // namespace tervane_plugin_crash_analyzer::crash_analyzer
