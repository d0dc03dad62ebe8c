// ActivityLog: the finished tasks of the activity board across restarts, one JSON line per
// task in `activity.jsonl` directly in the data folder, oldest first.
//
// The log caches nothing: every call reads or writes the file. After start-up only the task
// board calls it, under its lock; one launcher at a time uses a data folder (the writer lock),
// so the log needs no lock of its own.
//
//   auto log = ActivityLog::open(root);
//   auto read = log.read();              // records in file order + unreadable line count
//   log.append(finished_task);
//   auto newest = log.recent(TaskCategory::Install, 30);
//   log.compact(0);                      // "clear finished tasks": an empty file
//
// Unreadable lines (not UTF-8, bad JSON, unknown values, a damaged retry record) are counted
// and passed over; they stay in the file until the next compaction drops them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "tervane_core/activity/finished_task.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/storage/layout.hpp"

namespace tervane_core::activity {

struct LogContents {
  std::vector<FinishedTask> tasks;  // in file order
  std::size_t unreadable = 0;
};

class ActivityLog {
 public:
  // The log of "activity.jsonl" in `root`; touches no file.
  static ActivityLog open(const storage::Layout& layout) { return ActivityLog(layout.activity_log()); }
  static ActivityLog open(const std::filesystem::path& root) { return open(storage::Layout(root)); }

  const std::filesystem::path& path() const noexcept { return path_; }

  // A missing file reads as empty. A line that is not UTF-8 or not a record is counted as
  // unreadable and passed over. Any other failure (no permission) is an I/O error and nothing
  // is read.
  [[nodiscard]] Result<LogContents> read() const;

  // Adds one line, creating the data folder and the file when missing. When the file does not
  // end in a line feed (an earlier write was cut short), one is written first so the new record
  // stands on its own line.
  [[nodiscard]] Result<void> append(const FinishedTask& task) const;

  // At most `limit` records, newest first, only those of `category` when one is given.
  [[nodiscard]] Result<std::vector<FinishedTask>> recent(std::optional<TaskCategory> category, std::size_t limit) const;

  // Rewrites the file (through "activity.jsonl.tmp" and a rename) with only the last `keep`
  // readable records. A failure leaves the file as it was. With `keep` 0 the old file is not
  // read, so clearing works whatever it holds.
  [[nodiscard]] Result<void> compact(std::size_t keep) const;

 private:
  explicit ActivityLog(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace tervane_core::activity
