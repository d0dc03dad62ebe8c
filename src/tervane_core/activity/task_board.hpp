// TaskBoard: the running tasks of the activity board, what each is downloading right now, and
// the finished tasks the activity log refused. Plain data; `Tasks` keeps it behind its board
// lock and every function here is called with that lock held.
//
// Progress never goes backwards: a file that restarts from zero on a new attempt leaves the
// task's count where it was, and a count above a known total is held at the total.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/activity/activity_log.hpp"
#include "tervane_core/activity/finished_task.hpp"
#include "tervane_core/activity/retry_action.hpp"
#include "tervane_core/error.hpp"
#include "tervane_transfer/request.hpp"

namespace tervane_core::activity {

// Counted steps until byte metering takes over; never set back.
enum class ProgressUnit : std::uint8_t { Count = 0, Bytes = 1 };

struct TaskProgress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;  // 0: not known
  bool operator==(const TaskProgress&) const = default;
};

// One file in flight.
struct FileDownload {
  std::string id;    // the transfer id
  std::string name;  // the destination's file name, or the whole path when it has none
  std::optional<std::uint64_t> total;
  std::optional<std::string> source;  // the address of the current attempt
  std::uint64_t attempt = 0;          // 0 before the first
  std::uint64_t connections = 0;
  std::uint64_t received = 0;
  bool operator==(const FileDownload&) const = default;
};

// The page words it "{from} failed, now using {to}", or "... and no other source is left".
struct SourceSwitch {
  std::string file;  // the listed file's name, else the transfer id
  std::string from;
  std::string reason;
  std::optional<std::string> to;
  bool operator==(const SourceSwitch&) const = default;
};

struct TaskDownloads {
  static constexpr std::size_t kept_switches = 8;

  std::vector<FileDownload> files;     // in the order they started
  std::vector<SourceSwitch> switches;  // the most recent, oldest first
  std::uint64_t retries = 0;

  // Events for a transfer id that is not listed change nothing (but a retry still counts).
  void apply(const tervane_transfer::TransferEvent& event);

  bool operator==(const TaskDownloads&) const = default;
};

struct ActiveTask {
  std::optional<TaskProgress> progress;  // absent until the first report
  TaskLabel label;
  std::optional<std::string> instance_id;
  std::optional<TaskDownloads> downloads;  // absent until the first download event
  std::optional<RetryAction> retry;
  std::uint64_t id = 0;
  std::uint64_t started = 0;  // whole seconds since the Unix epoch
  ProgressUnit unit = ProgressUnit::Count;
  TaskCategory category = TaskCategory::Download;

  bool operator==(const ActiveTask&) const = default;
};

struct TaskBoard {
  std::vector<ActiveTask> active;      // in the order the tasks began
  std::vector<FinishedTask> finished;  // those the activity log refused; empty normally
  std::uint64_t next_id = 0;           // ids run 1, 2, 3, ... within one run

  ActiveTask* find(std::uint64_t id);

  // Counted progress; an unknown id is ignored.
  void progress(std::uint64_t id, std::uint64_t done, std::uint64_t total);
  // Byte progress: the unit becomes bytes, then the same rule.
  void progress_bytes(std::uint64_t id, std::uint64_t done, std::uint64_t total);
  void record_transfer(std::uint64_t id, const tervane_transfer::TransferEvent& event);

  // Moves the task to the log, stamped with the later of `now` and its start. Nothing when no
  // task has `id`; the record when the log took it; the log's error when it did not (the record
  // then stays in `finished` for the rest of the run).
  std::optional<Result<FinishedTask>> finish(std::uint64_t id, TaskOutcome outcome, std::uint64_t now,
                                             const ActivityLog& log);
};

}  // namespace tervane_core::activity
