#include "tervane_core/plugins/analysis.hpp"

#include <algorithm>

#include "tervane_core/plugins/plugin_host.hpp"

namespace tervane_core::plugins {

using tervane_plugin_api::analysis::AnalysisInput;
using tervane_plugin_api::analysis::Finding;

std::vector<analysis::PluginFinding> PluginHost::analyze(AnalysisInput input) const {
  // Shared, never written again: a call abandoned at its deadline may still be reading it.
  auto shared = std::make_shared<const AnalysisInput>(std::move(input));
  std::vector<analysis::PluginFinding> found;
  for (const auto& info : list()) {
    const auto& id = info.manifest.id;
    auto findings = call(id, [shared](const Plugin& plugin, Context& context) -> PluginResult<std::vector<Finding>> {
      const auto* analyzer = plugin.analyzer();
      if (analyzer == nullptr) return std::vector<Finding>{};
      return analyzer->analyze(context, *shared);
    });
    if (!findings) continue;
    for (auto& finding : *findings) found.push_back({id, std::move(finding)});
  }
  // A plug-in switched off or stopped while the analysis ran contributes nothing.
  const auto enabled = enabled_ids();
  std::erase_if(
      found, [&](const analysis::PluginFinding& item) { return !std::ranges::binary_search(enabled, item.plugin_id); });
  return found;
}

}  // namespace tervane_core::plugins
