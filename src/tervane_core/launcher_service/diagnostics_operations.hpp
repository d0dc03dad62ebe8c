// Diagnostics that need more than the Diagnostics service: the Java runtimes found, the game's
// record and settings, and the plug-in host's analyzers.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/plugins/analysis.hpp"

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

}  // namespace tervane_core::launcher_service
