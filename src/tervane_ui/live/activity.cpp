#include "tervane_ui/live/activity.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <ranges>
#include <variant>

#include "tervane_ui/live/library.hpp"

namespace tervane_ui::live {

using tervane_core::activity::ActiveTask;
using tervane_core::activity::ActivityView;
using tervane_core::activity::FinishedTask;
using tervane_core::activity::ProgressUnit;
using tervane_core::activity::TaskAction;
using tervane_core::activity::TaskCategory;
using tervane_core::activity::TaskLabel;
using tervane_core::activity::TaskOutcome;

RateSample next_sample(const std::optional<RateSample>& previous, std::uint64_t bytes, std::uint64_t now) {
  if (!previous) return RateSample{.rate = std::nullopt, .bytes = bytes, .at = now};
  const std::uint64_t elapsed = now > previous->at ? now - previous->at : 0;
  if (bytes < previous->bytes) return RateSample{.rate = previous->rate, .bytes = bytes, .at = now};
  if (elapsed < 200) return *previous;
  const double measured = static_cast<double>(bytes - previous->bytes) / (static_cast<double>(elapsed) / 1000.0);
  const double rate = previous->rate ? 0.4 * measured + 0.6 * *previous->rate : measured;
  return RateSample{.rate = rate, .bytes = bytes, .at = now};
}

namespace {

bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id) { return std::ranges::binary_search(ids, id); }  // the view lists ids ascending

}  // namespace

ActivityRow active_row(const ActiveTask& task, bool controllable, bool paused) {
  ActivityRow row;
  row.running_id = task.id;
  row.status = RowStatus{};
  row.paused = paused;
  row.category = task.category;
  row.in_bytes = task.unit == ProgressUnit::Bytes;
  if (controllable) row.cancel = task.id;
  if (controllable && task.downloads) row.pause = task.id;
  if (task.progress && task.progress->total != 0) {
    row.progress = std::pair{task.progress->done, task.progress->total};
    const double fraction = static_cast<double>(task.progress->done) / static_cast<double>(task.progress->total);
    row.fraction = static_cast<float>(std::min(fraction, 1.0));
  }
  row.label = task_label(task.label);
  row.game = task.instance_id.value_or(std::string());
  row.instance_id = task.instance_id;
  if (task.downloads) {
    row.downloads = RowDownloads{task.downloads->files, task.downloads->switches, task.downloads->retries};
  }
  return row;
}

ActivityRow finished_row(const FinishedTask& task, std::uint64_t now) {
  ActivityRow row;
  row.status = std::visit(
      [](const auto& outcome) -> RowStatus {
        using O = std::decay_t<decltype(outcome)>;
        if constexpr (std::is_same_v<O, TaskOutcome::Succeeded>) {
          return {RowStatus::Kind::Done, {}};
        } else if constexpr (std::is_same_v<O, TaskOutcome::Failed>) {
          return {RowStatus::Kind::Failed, outcome.message};
        } else {
          return {RowStatus::Kind::Cancelled, {}};
        }
      },
      task.outcome.value);
  row.label = task_label(task.label);
  row.game = task.instance_id.value_or(std::string());
  row.instance_id = task.instance_id;
  row.finished_ago = relative_time(task.finished, now).text();
  row.retry = task.retry;
  row.category = task.category;
  return row;
}

std::vector<ActivityRow> activity_rows(const ActivityView& view, std::uint64_t now) {
  std::vector<ActivityRow> rows;
  rows.reserve(view.active.size() + view.finished.size());
  for (const auto& task : view.active) {
    rows.push_back(active_row(task, contains(view.controllable, task.id), contains(view.paused, task.id)));
  }
  for (const auto& task : view.finished) rows.push_back(finished_row(task, now));
  return rows;
}

std::vector<const ActivityRow*> activity_in_tab(const std::vector<ActivityRow>& rows,
                                                std::optional<TaskCategory> tab) {
  std::vector<const ActivityRow*> shown;
  for (const auto& row : rows) {
    if (!tab || row.category == *tab) shown.push_back(&row);
  }
  return shown;
}

Words task_label_words(const TaskLabel& label) {
  const auto* typed = std::get_if<TaskLabel::Typed>(&label.value);
  if (typed == nullptr) return {};
  const char* id = "";
  switch (typed->action) {
    case TaskAction::InstallGame: id = "task-install-game"; break;
    case TaskAction::RepairGame: id = "task-repair-game"; break;
    case TaskAction::ChangeVersion: id = "task-change-version"; break;
    case TaskAction::ExportWorld: id = "task-export-world"; break;
    case TaskAction::DownloadContent: id = "task-download-content"; break;
    case TaskAction::InstallContent: id = "task-install-content"; break;
    case TaskAction::SwitchContentVersion: id = "task-switch-content-version"; break;
    case TaskAction::ImportGame: id = "task-import-game"; break;
    case TaskAction::BackupGame: id = "task-backup-game"; break;
    case TaskAction::RestoreBackup: id = "task-restore-backup"; break;
    case TaskAction::InstallJava:
      if (typed->subject.empty()) return Words{"task-install-java-any", {}};
      id = "task-install-java";
      break;
    case TaskAction::CopyGame: id = "task-copy-game"; break;
    case TaskAction::InstallModpack: id = "task-install-modpack"; break;
    case TaskAction::ImportModpack: id = "task-import-modpack"; break;
    case TaskAction::PrepareBlockAssets: id = "task-prepare-block-assets"; break;
  }
  return Words{id, {{"subject", typed->subject}}};
}

std::string task_label(const TaskLabel& label) {
  if (const auto* plain = std::get_if<std::string>(&label.value)) return *plain;
  return task_label_words(label).text();
}

std::string file_amount(std::uint64_t done, std::optional<std::uint64_t> total) {
  constexpr double mb = 1'048'576.0;
  constexpr double gb = 1'073'741'824.0;
  // Whole kilobytes, rounded to the nearest.
  auto in_kb = [](std::uint64_t bytes, bool at_least_one) {
    const double value = std::round(static_cast<double>(bytes) / 1024.0);
    return fmt::format("{:.0f}", at_least_one ? std::max(value, 1.0) : value);
  };
  if (total) {
    if (*total >= 1'073'741'824) {
      return fmt::format("{:.1f} / {:.1f} GB", static_cast<double>(done) / gb, static_cast<double>(*total) / gb);
    }
    if (*total < 1'048'576) return fmt::format("{} / {} KB", in_kb(done, false), in_kb(*total, true));
    return fmt::format("{:.1f} / {:.1f} MB", static_cast<double>(done) / mb, static_cast<double>(*total) / mb);
  }
  if (done >= 1'073'741'824) return fmt::format("{:.1f} GB", static_cast<double>(done) / gb);
  if (done >= 1'048'576) return fmt::format("{:.1f} MB", static_cast<double>(done) / mb);
  return fmt::format("{} KB", in_kb(done, true));
}

std::string source_host(std::string_view address) {
  std::string_view rest = address;
  if (auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  return std::string(rest.empty() ? address : rest);
}

std::optional<Words> eta_text(std::uint64_t remaining, double rate) {
  if (!std::isfinite(rate) || rate <= 0.0) return std::nullopt;
  const double seconds = std::ceil(static_cast<double>(remaining) / rate);
  // Saturates: a tiny rate over a huge amount is still a number of hours.
  constexpr double largest = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
  const std::uint64_t s = seconds >= largest ? std::numeric_limits<std::uint64_t>::max()
                                             : static_cast<std::uint64_t>(seconds);
  if (s < 60) return Words{"activity-eta-under-minute", {}};
  if (s < 3'600) return Words{"activity-eta-minutes", {{"count", count_arg((s + 59) / 60)}}};
  return Words{"activity-eta-hours-minutes", {{"hours", count_arg(s / 3'600)}, {"minutes", count_arg((s % 3'600) / 60)}}};
}

using RecoveryKind = tervane_core::storage::RecoveryNote::Kind;

int recovery_rank(RecoveryKind kind) {
  switch (kind) {
    case RecoveryKind::LibraryRecovered: return 0;
    case RecoveryKind::SettingsRecovered: return 1;
    case RecoveryKind::DeleteConflict:
    case RecoveryKind::JournalUnusable:
    case RecoveryKind::DeleteStuck:
    case RecoveryKind::PublishStuck:
    case RecoveryKind::RestoreStuck:
    case RecoveryKind::PresetSetAside:
    case RecoveryKind::DuplicateRecord:
    case RecoveryKind::RecordHeldBack: return 2;
    case RecoveryKind::RestoreRolledBack: return 3;
    case RecoveryKind::SessionInterrupted:
    case RecoveryKind::SessionMarkerUnusable: return 4;
    case RecoveryKind::ProfileMissing: return 5;
    case RecoveryKind::DeleteRolledBack:
    case RecoveryKind::DeleteCompleted:
    case RecoveryKind::PublishCompleted:
    case RecoveryKind::PublishDiscarded: return 6;
    case RecoveryKind::ActivityLogSkipped: return 7;
  }
  return 7;
}

namespace {

Words recovery_words(const tervane_core::storage::RecoveryNote& note) {
  switch (note.kind) {
    case RecoveryKind::LibraryRecovered:
      if (!note.candidates.empty()) {
        return Words{"activity-recovery-library-candidates", {{"count", count_arg(note.candidates.size())}}};
      }
      return Words{"activity-recovery-library", {}};
    case RecoveryKind::SettingsRecovered: return Words{"activity-recovery-settings", {}};
    case RecoveryKind::DeleteConflict:
    case RecoveryKind::JournalUnusable: return Words{"activity-recovery-conflict", {}};
    case RecoveryKind::DeleteStuck:
    case RecoveryKind::PublishStuck:
    case RecoveryKind::RestoreStuck: return Words{"activity-recovery-stuck", {}};
    case RecoveryKind::PresetSetAside:
    case RecoveryKind::DuplicateRecord:
    case RecoveryKind::RecordHeldBack: return Words{"activity-recovery-held-back", {}};
    case RecoveryKind::RestoreRolledBack: return Words{"activity-recovery-restore-rolled-back", {}};
    case RecoveryKind::SessionInterrupted:
    case RecoveryKind::SessionMarkerUnusable: return Words{"activity-recovery-session-interrupted", {}};
    case RecoveryKind::ProfileMissing: return Words{"activity-recovery-profile-missing", {}};
    case RecoveryKind::DeleteRolledBack: return Words{"activity-recovery-delete-rolled-back", {}};
    case RecoveryKind::DeleteCompleted: return Words{"activity-recovery-delete-completed", {}};
    case RecoveryKind::PublishCompleted: return Words{"activity-recovery-publish-completed", {}};
    case RecoveryKind::PublishDiscarded: return Words{"activity-recovery-publish-discarded", {}};
    case RecoveryKind::ActivityLogSkipped:
      return Words{"activity-recovery-log-skipped", {{"count", count_arg(note.count)}}};
  }
  return Words{"activity-recovery-stuck", {}};
}

}  // namespace

std::optional<Words> recovery_message(const std::vector<tervane_core::storage::RecoveryNote>& notes) {
  if (notes.empty()) return std::nullopt;
  // The first of the lowest rank: min_element keeps the earliest of equals.
  const auto top = std::ranges::min_element(notes, {}, [](const auto& note) { return recovery_rank(note.kind); });
  Words headline = recovery_words(*top);
  if (notes.size() == 1) return headline;
  return Words{"activity-recovery-more", {{"headline", headline.text()}, {"more", count_arg(notes.size() - 1)}}};
}

}  // namespace tervane_ui::live
