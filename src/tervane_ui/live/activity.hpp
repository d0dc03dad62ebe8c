// The activity page's view-model: one `ActivityRow` per task of the core's task board (running
// ones first, then finished ones newest first), with the page's small wordings: a task's label,
// the amount transferred, a download source's host and the remaining time. Also the rate rule
// shared by each task's speed and the total download speed. Pure functions, UI thread.
//
//   auto rows = activity_rows(view, now_seconds);
//   eta_text(remaining, rate)      // "About 3 minutes left", or nothing without a usable rate
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/activity/tasks.hpp"
#include "tervane_core/storage/recovery_note.hpp"
#include "tervane_ui/live/words.hpp"

namespace tervane_ui::live {

struct RowStatus {
  enum class Kind : std::uint8_t { Running, Done, Failed, Cancelled };
  Kind kind = Kind::Running;
  std::string message;  // the failure's sentence
  bool operator==(const RowStatus&) const = default;
};

struct RowDownloads {
  std::vector<tervane_core::activity::FileDownload> files;
  std::vector<tervane_core::activity::SourceSwitch> switches;
  std::uint64_t retries = 0;
  bool operator==(const RowDownloads&) const = default;
};

struct ActivityRow {
  std::optional<std::uint64_t> running_id;
  std::optional<std::uint64_t> cancel;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> progress;  // done, total (not 0)
  std::optional<double> rate;                                       // bytes per second
  std::optional<std::uint64_t> pause;
  std::string label;
  std::string game;  // the game's id when built; its name once the live model has the cards
  std::optional<std::string> finished_ago;
  std::optional<std::string> instance_id;
  std::optional<RowDownloads> downloads;
  RowStatus status;
  std::optional<tervane_core::activity::RetryAction> retry;
  std::optional<float> fraction;
  bool in_bytes = false;
  bool paused = false;
  tervane_core::activity::TaskCategory category = tervane_core::activity::TaskCategory::Download;

  bool operator==(const ActivityRow&) const = default;
};

// One measurement of a growing byte counter; `rate` once a second one was taken.
struct RateSample {
  std::optional<double> rate;
  std::uint64_t bytes = 0;
  std::uint64_t at = 0;  // milliseconds since the Unix epoch
  bool operator==(const RateSample&) const = default;
};

// The sample after reading `bytes` at `now` (milliseconds): within 200 ms of the last one it
// stays; otherwise the measured rate is blended 0.4 new to 0.6 old. A counter that went down
// (a restarted download, a new budget) keeps the shown rate for this step and measures on
// from the new count and time.
RateSample next_sample(const std::optional<RateSample>& previous, std::uint64_t bytes, std::uint64_t now);

ActivityRow active_row(const tervane_core::activity::ActiveTask& task, bool controllable, bool paused);
ActivityRow finished_row(const tervane_core::activity::FinishedTask& task, std::uint64_t now);
std::vector<ActivityRow> activity_rows(const tervane_core::activity::ActivityView& view, std::uint64_t now);
// The rows of one category, or all rows without one.
std::vector<const ActivityRow*> activity_in_tab(const std::vector<ActivityRow>& rows,
                                                std::optional<tervane_core::activity::TaskCategory> tab);

Words task_label_words(const tervane_core::activity::TaskLabel& label);
std::string task_label(const tervane_core::activity::TaskLabel& label);
// "12 / 586 KB", "1.0 / 2.0 MB", or the done amount alone without a total.
std::string file_amount(std::uint64_t done, std::optional<std::uint64_t> total);
// The host (with its port) of a source address, credentials and path left out.
std::string source_host(std::string_view address);
// The remaining time at `rate` bytes per second; nothing without a finite rate above 0.
std::optional<Words> eta_text(std::uint64_t remaining, double rate);

// How much a start-up recovery note matters: 0 first. Notes of records kept out of use rank
// with the conflicts; an unreadable session marker with an interrupted session.
int recovery_rank(tervane_core::storage::RecoveryNote::Kind kind);
// One sentence for the start-up recovery notes: the most important one (the first of the
// lowest rank), with the count of the others; nothing without notes.
std::optional<Words> recovery_message(const std::vector<tervane_core::storage::RecoveryNote>& notes);

}  // namespace tervane_ui::live
