#include "tervane_core/launcher_service/diagnostics_operations.hpp"

#include <memory>

#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/settings/settings_store.hpp"

namespace tervane_core::launcher_service {

Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> crash_report(LauncherService& service,
                                                                                           std::string_view id,
                                                                                           std::string_view name) {
  const auto environment = service.java()->environment();
  auto report = service.diagnostics().crash_report(id, name, environment.runtimes);
  if (!report) return std::unexpected(std::move(report.error()));
  auto findings =
      service.plugins()->analyze({report->first, tervane_plugin_api::analysis::AnalysisSource::CrashReport,
                                  std::make_shared<const tervane_plugin_api::analysis::GameFacts>(report->second)});
  return std::pair{std::move(report->first), std::move(findings)};
}

Result<std::vector<diagnostics::problems::Problem>> problems(LauncherService& service, std::string_view id) {
  const auto environment = service.java()->environment();
  auto record = service.instances().record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  return service.diagnostics().inspect_with_analysis(*record, service.settings()->snapshot(), environment.runtimes,
                                                     true);
}

Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> analyze_game_log(LauncherService& service,
                                                                                               std::string_view id,
                                                                                               std::string_view text,
                                                                                               bool crash) {
  const auto environment = service.java()->environment();
  auto record = service.instances().record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  return service.diagnostics().analyze_game_log(*record, service.settings()->snapshot(), environment.runtimes, text,
                                                crash);
}

}  // namespace tervane_core::launcher_service
