/*
 * Matches a play session to the log files written around it, using times in seconds. A session's
 * end is computed first by session_end, then crash_for_session searches from the start to a little
 * past that end. The functions keep no state and report a missing match as an empty result or
 * false.
 */
#include "tervane_ui/instance_detail/diagnostics/helpers.hpp"

#include <algorithm>
#include <limits>

#include "tervane_ui/instance_detail/diagnostics/logs.hpp"

namespace tervane_ui::instance_detail::diagnostics::helpers {

std::uint64_t session_end(std::uint64_t start, std::uint64_t length) {
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  // Compares against the room left above start, since adding first could wrap round to a small
  // number.
  return length > most - start ? most : start + length;
}

std::optional<std::size_t> crash_for_session(std::span<const CrashReport> reports, std::uint64_t start,
                                             std::uint64_t end) {
  const std::uint64_t last = session_end(end, crash_grace_seconds);
  std::optional<std::size_t> best;
  std::uint64_t best_distance = 0;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const std::uint64_t t = reports[i].modified;
    if (t < start || t > last) continue;
    const std::uint64_t distance = t > end ? t - end : end - t;
    // Strictly nearer, so a tie keeps the earlier one: with end 1000, reports at 990 and 1010 are
    // both 10 away and the first listed wins.
    if (!best || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

bool output_of_session(std::span<const FileEntry> logs, std::uint64_t start) {
  return std::ranges::any_of(logs, [start](const FileEntry& entry) {
    return entry.name == logs::output_log && entry.modified >= start;
  });
}

}  // namespace tervane_ui::instance_detail::diagnostics::helpers
