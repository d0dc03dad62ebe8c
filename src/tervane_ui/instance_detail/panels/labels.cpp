/*
 * Maps sizes, history enums, durations and export results to wording. The id and `Words` functions
 * make the choice without translating, and the `*_label` and `export_notice` functions at the end
 * resolve that choice to text. A change to which message is used therefore belongs in the first
 * group, and the second follows along. `size_label` stands apart: it formats its text directly and
 * asks for no message.
 */
#include "tervane_ui/instance_detail/panels/labels.hpp"

#include <fmt/format.h>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::instance_detail::panels::labels {

using tervane_core::instances::ChangeKind;
using tervane_core::instances::SessionOutcome;

// Whole kilobytes are cut, not rounded: 1,535 bytes give "1 KB". The larger units are rounded to
// their decimals, so 1,572,864 bytes give "1.5 MB", and a size just under the next unit can read
// "1024.0 MB".
std::string size_label(std::uint64_t bytes) {
  constexpr std::uint64_t kib = 1024;
  constexpr std::uint64_t mib = kib * 1024;
  constexpr std::uint64_t gib = mib * 1024;
  if (bytes == 0) return "\u2014";
  if (bytes < kib) return fmt::format("{} B", bytes);
  if (bytes < mib) return fmt::format("{} KB", bytes / kib);
  if (bytes < gib) return fmt::format("{:.1f} MB", static_cast<double>(bytes) / static_cast<double>(mib));
  return fmt::format("{:.2f} GB", static_cast<double>(bytes) / static_cast<double>(gib));
}

// The switch has no default, so a compiler can warn when a new `ChangeKind` lacks a case. The
// return after it serves values outside the listed cases and falls back to the settings message.
std::string_view change_id(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::ContentAdded: return "instance-change-content-added";
    case ChangeKind::ContentRemoved: return "instance-change-content-removed";
    case ChangeKind::ContentEnabled: return "instance-change-content-enabled";
    case ChangeKind::ContentDisabled: return "instance-change-content-disabled";
    case ChangeKind::ContentUpdated: return "instance-change-content-updated";
    case ChangeKind::SettingsChanged: return "instance-change-settings";
    case ChangeKind::GameVersionChanged: return "instance-change-game-version";
    case ChangeKind::Repaired: return "instance-change-repaired";
    case ChangeKind::WorldCopied: return "instance-change-world-copied";
    case ChangeKind::WorldDeleted: return "instance-change-world-deleted";
    case ChangeKind::WorldImported: return "instance-change-world-imported";
    case ChangeKind::SnapshotCreated: return "instance-change-snapshot-created";
    case ChangeKind::SnapshotRestored: return "instance-change-snapshot-restored";
    case ChangeKind::SnapshotDeleted: return "instance-change-snapshot-deleted";
  }
  return "instance-change-settings";
}

std::string_view outcome_id(SessionOutcome outcome) {
  switch (outcome) {
    case SessionOutcome::Clean: return "instance-outcome-clean";
    case SessionOutcome::Crashed: return "instance-outcome-crashed";
    case SessionOutcome::FailedToStart: return "instance-outcome-failed-to-start";
    case SessionOutcome::Stopped: return "instance-outcome-stopped";
    case SessionOutcome::FailedToPrepare: return "instance-outcome-failed-to-prepare";
    case SessionOutcome::Cancelled: return "instance-outcome-cancelled";
    case SessionOutcome::Interrupted: return "instance-outcome-interrupted";
  }
  // Reached only by a value with no case above, which then reads as interrupted.
  return "instance-outcome-interrupted";
}

// Leftover seconds are dropped. 59 is under a minute, 3599 gives 59 minutes, and 7325 gives 7325 /
// 3600 = 2 hours and 7325 % 3600 / 60 = 125 / 60 = 2 minutes. Exactly 3600 takes the hours form
// with 0 minutes.
Words duration_words(std::uint64_t seconds) {
  if (seconds < 60) return Words{.id = "activity-eta-under-minute", .args = {}};
  if (seconds >= 3600) {
    return Words{.id = "instance-duration-hours-minutes",
                 .args = {{"hours", live::count_arg(seconds / 3600)}, {"minutes", live::count_arg(seconds % 3600 / 60)}}};
  }
  return Words{.id = "instance-duration-minutes", .args = {{"count", live::count_arg(seconds / 60)}}};
}

Words export_words(const ExportReport& report, const std::filesystem::path& path) {
  // The offline message takes no linked count, so `report.linked` is ignored here.
  if (report.offline) {
    return Words{.id = "instance-export-offline",
                 .args = {{"bundled", live::count_arg(report.bundled)}, {"path", path.string()}}};
  }
  return Words{.id = "instance-export-linked",
               .args = {{"bundled", live::count_arg(report.bundled)},
                        {"linked", live::count_arg(report.linked)},
                        {"path", path.string()}}};
}

std::string change_label(ChangeKind kind) { return std::string(i18n::text(change_id(kind))); }
std::string outcome_label(SessionOutcome outcome) { return std::string(i18n::text(outcome_id(outcome))); }
std::string duration_label(std::uint64_t seconds) { return duration_words(seconds).text(); }
std::string export_notice(const ExportReport& report, const std::filesystem::path& path) {
  return export_words(report, path).text();
}

}  // namespace tervane_ui::instance_detail::panels::labels
