// Diagnostics that need more than the Diagnostics service: the Java runtimes found, the game's
// record and settings, and the plug-in host's analyzers; and the home page's problem check.
//
//   auto checked = home_checks(service, token);          // the 8 most recently played games
//   auto summary = home_summary(service, checked->records, checked->problems);
#pragma once

#include <cstddef>
#include <string>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/diagnostics/attention.hpp"
#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/plugins/analysis.hpp"

namespace tervane_transfer {
class CancellationToken;
}

namespace tervane_core::launcher_service {

class LauncherService;

// The whole crash report and the analyzers' findings on it (not redacted: it stays here).
Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> crash_report(LauncherService& service,
                                                                                           std::string_view id,
                                                                                           std::string_view name);
// The game's problems with the full file check, and the analyzers' findings after a failed
// last session.
Result<std::vector<diagnostics::problems::Problem>> problems(LauncherService& service, std::string_view id);
// The redacted text and the redacted findings of the analyzers.
Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> analyze_game_log(LauncherService& service,
                                                                                               std::string_view id,
                                                                                               std::string_view text,
                                                                                               bool crash);

// The home page looks at this many games, the most recently played first.
inline constexpr std::size_t home_checked_games = 8;

// Every game, most recently played first; never-played games last; equal times keep the
// store's order.
std::vector<instances::InstanceRecord> home_check_order(std::vector<instances::InstanceRecord> records);

struct HomeChecks {
  std::vector<instances::InstanceRecord> records;  // every game, in the home-check order
  // The problems of the first `home_checked_games` of them, without the no-account problem
  // (the summary judges the account as it is then).
  diagnostics::attention::ProblemMap problems;
};

// Checks the games one after another, without the file check; a cancel of `token` between two
// games ends the check with `Cancelled`.
Result<HomeChecks> home_checks(LauncherService& service, const tervane_transfer::CancellationToken& token);

// The attention summary of a check with the account as the settings have it now.
diagnostics::attention::HomeSummary home_summary(LauncherService& service,
                                                 std::span<const instances::InstanceRecord> records,
                                                 const diagnostics::attention::ProblemMap& problems);

}  // namespace tervane_core::launcher_service
