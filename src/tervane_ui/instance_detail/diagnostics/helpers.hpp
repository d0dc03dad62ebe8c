// Which log a play session's "View logs" opens: the crash report written closest to the
// session's end (from its start to two minutes after its end), or, for the latest session of a
// stopped game, the launcher's record of that launch's output.
//
//   auto report = helpers::crash_for_session(logs.crash_reports, start, start + length);
//
// Pure; UI thread or any.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tervane_core/diagnostics/problems.hpp"

namespace tervane_ui::instance_detail::diagnostics::helpers {

using tervane_core::diagnostics::problems::CrashReport;
using tervane_core::diagnostics::problems::FileEntry;

// A report written up to this long after the session ended still belongs to it.
inline constexpr std::uint64_t crash_grace_seconds = 120;

// The report whose time lies in [start, end + grace] nearest the end; of equally near ones the
// earlier listed. None without one.
std::optional<std::size_t> crash_for_session(std::span<const CrashReport> reports, std::uint64_t start,
                                             std::uint64_t end);

// The session's end: start plus length, saturating.
std::uint64_t session_end(std::uint64_t start, std::uint64_t length);

// The launcher's output file when it was written during or after the session.
bool output_of_session(std::span<const FileEntry> logs, std::uint64_t start);

}  // namespace tervane_ui::instance_detail::diagnostics::helpers
