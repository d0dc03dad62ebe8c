// The launcher service's roads to the Diagnostics service.
#include "tervane_core/launcher_service/launcher_service.hpp"

namespace tervane_core::launcher_service {

namespace reports = diagnostics::reports;

Result<std::vector<diagnostics::problems::FileEntry>> LauncherService::list_files(std::string_view id,
                                                                                  std::string_view relative) {
  return diagnostics_->list_files(id, relative);
}

Result<std::string> LauncherService::game_log(std::string_view id, const reports::GameLogSource& source) {
  return diagnostics_->game_log(id, source);
}

Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> LauncherService::crash_report(
    std::string_view id, std::string_view name) {
  const auto environment = java_->environment();
  auto report = diagnostics_->crash_report(id, name, environment.runtimes);
  if (!report) return std::unexpected(std::move(report.error()));
  auto findings = plugins_->analyze({report->first, tervane_plugin_api::analysis::AnalysisSource::CrashReport,
                                     std::make_shared<const tervane_plugin_api::analysis::GameFacts>(report->second)});
  return std::pair{std::move(report->first), std::move(findings)};
}

Result<std::vector<diagnostics::problems::Problem>> LauncherService::problems(std::string_view id) {
  const auto environment = java_->environment();
  auto record = instances_->record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  return diagnostics_->inspect_with_analysis(*record, settings_->snapshot(), environment.runtimes, true);
}

Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> LauncherService::analyze_game_log(
    std::string_view id, std::string_view text, bool crash) {
  const auto environment = java_->environment();
  auto record = instances_->record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  return diagnostics_->analyze_game_log(*record, settings_->snapshot(), environment.runtimes, text, crash);
}

Result<void> LauncherService::export_log(std::string_view id, const std::optional<std::string>& crash,
                                         const std::filesystem::path& destination) {
  return diagnostics_->export_log(id, crash, destination);
}

Result<void> LauncherService::export_game_log(std::string_view id, const reports::GameLogSource& source,
                                              const std::filesystem::path& destination,
                                              const std::optional<std::string>& live_text) {
  return diagnostics_->export_game_log(id, source, destination, live_text);
}

Result<void> LauncherService::export_diagnostics(const std::filesystem::path& destination) {
  return diagnostics_->export_diagnostics(destination);
}

diagnostics::disk::StorageUsage LauncherService::storage_usage() { return diagnostics_->storage_usage(); }

// No translation cache is kept by this build yet, so there is nothing to invalidate first.
Result<std::uint64_t> LauncherService::clear_cache() { return diagnostics_->clear_cache(); }

Result<std::uint64_t> LauncherService::instance_size(std::string_view id) { return diagnostics_->instance_size(id); }

Result<diagnostics::reclaim::Reclaimable> LauncherService::reclaimable() { return diagnostics_->reclaimable(); }

Result<std::uint64_t> LauncherService::reclaim() { return diagnostics_->reclaim(); }

}  // namespace tervane_core::launcher_service
