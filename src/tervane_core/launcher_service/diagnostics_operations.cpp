/*
 * Gathers what a diagnostics check needs from the launcher service (the Java runtimes, a game's
 * record, a settings snapshot) and passes it to the Diagnostics service. For a single game, a
 * failed lookup goes back to the caller and no analysis runs. The home page's work is split in
 * two: home_checks orders the games and inspects the first few, and home_summary turns those
 * records and problems into a summary. The account problem is dropped in the first half and judged
 * in the second, so a summary needs both.
 */
#include "tervane_core/launcher_service/diagnostics_operations.hpp"

#include <algorithm>
#include <memory>

#include "tervane_core/diagnostics/inspect.hpp"
#include "tervane_core/diagnostics/reports.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_transfer/cancel.hpp"

namespace tervane_core::launcher_service {

Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> crash_report(LauncherService& service,
                                                                                           std::string_view id,
                                                                                           std::string_view name) {
  const auto environment = service.java()->environment();
  auto report = service.diagnostics().crash_report(id, name, environment.runtimes);
  if (!report) return std::unexpected(std::move(report.error()));
  // The analyzers get the text before the return below moves it out of the report; moving it first
  // would leave them an emptied string. The facts are copied into a shared object of their own, so
  // they do not depend on the local report.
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

// Takes the records by value, so they can be sorted in place without touching the caller's list.
std::vector<instances::InstanceRecord> home_check_order(std::vector<instances::InstanceRecord> records) {
  std::ranges::stable_sort(records, [](const instances::InstanceRecord& a, const instances::InstanceRecord& b) {
    // With a time missing, a goes first only if it alone has one; two never-played games compare
    // as equal, which a valid sort order needs. Times 5, none, 40 become 40, 5, none.
    if (!a.last_played || !b.last_played) return a.last_played.has_value() && !b.last_played.has_value();
    return *a.last_played > *b.last_played;
  });
  return records;
}

Result<HomeChecks> home_checks(LauncherService& service, const tervane_transfer::CancellationToken& token) {
  // Read once before the loop, so the games are judged against the same runtimes and settings even
  // if these change meanwhile.
  const auto environment = service.java()->environment();
  const auto settings = service.settings()->snapshot();
  HomeChecks checked{.records = home_check_order(service.instance_library().library().instances), .problems = {}};
  // With 3 games this is 3, with 20 it is 8; the records beyond it stay in the result without an
  // entry in problems.
  const std::size_t count = std::min(checked.records.size(), home_checked_games);
  for (std::size_t i = 0; i < count; ++i) {
    if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());
    const auto& record = checked.records[i];
    auto found = service.diagnostics().inspect_with_analysis(record, settings, environment.runtimes, false);
    std::erase_if(found, [](const diagnostics::problems::Problem& problem) {
      return problem.is<diagnostics::problems::kind::NoAccount>();
    });
    // A game without problems still gets an entry with an empty list, which tells it apart from a
    // game that was not checked.
    checked.problems.insert_or_assign(record.id, std::move(found));
  }
  // Catches a cancel that came during the last game, after the loop's final test, and one given
  // when there are no games at all.
  if (token.is_cancelled()) return std::unexpected(ServiceError::cancelled());
  return checked;
}

diagnostics::attention::HomeSummary home_summary(LauncherService& service,
                                                 std::span<const instances::InstanceRecord> records,
                                                 const diagnostics::attention::ProblemMap& problems) {
  // The settings are read at this call, so a stored check can be summarized again after an account
  // change without inspecting the games anew.
  const bool usable = diagnostics::inspect::account_usable(service.settings()->snapshot());
  return diagnostics::attention::summarize(records, diagnostics::attention::with_account(problems, usable));
}

}  // namespace tervane_core::launcher_service
