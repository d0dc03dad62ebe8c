/*
 * Applies transfer events and progress reports to the running tasks, and turns a task into a
 * finished record when it ends. Events reach a task by its id and then a file row by its transfer
 * id; both kinds of progress go through one clamping rule. Finishing takes the task off the active
 * list first and then offers its record to the log, keeping it on the board only if the log
 * refuses.
 */
#include "tervane_core/activity/task_board.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "tervane_core/display.hpp"

namespace tervane_core::activity {
namespace {

namespace tt = tervane_transfer;

// A path that ends in a separator, such as "/d/", has no file name and is shown whole.
std::string file_name(const std::filesystem::path& destination) {
  if (destination.has_filename()) return display(destination.filename());
  return display(destination);
}

// With 500 of 1000 done, a report of 200 leaves 500 and a report of 1200 gives 1000. The cap comes
// last, so the count never exceeds a known total even when the total shrinks. A total of 0 means
// unknown and sets no cap.
void apply_progress_rule(ActiveTask& task, std::uint64_t done, std::uint64_t total) {
  if (task.progress && done < task.progress->done) done = task.progress->done;
  if (total > 0 && done > total) done = total;
  task.progress = TaskProgress{done, total};
}

}  // namespace

void TaskDownloads::apply(const tt::TransferEvent& event) {
  // The pointer leads into files and is good only until a row is added or erased, so each branch
  // uses it at once.
  auto listed = [&](const std::string& id) -> FileDownload* {
    auto it = std::find_if(files.begin(), files.end(), [&](const FileDownload& f) { return f.id == id; });
    return it == files.end() ? nullptr : &*it;
  };
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, tt::TransferEvent::Started>) {
          // A transfer that starts again loses its old row first, so an id is listed once and the
          // new row goes to the end.
          std::erase_if(files, [&](const FileDownload& f) { return f.id == e.id; });
          FileDownload file;
          file.id = e.id;
          file.name = file_name(e.destination);
          files.push_back(std::move(file));
        } else if constexpr (std::is_same_v<E, tt::TransferEvent::Attempt>) {
          if (auto* file = listed(e.id)) {
            file->source = e.source;
            file->attempt = e.attempt;
            // A new attempt counts as one connection until a Connections event says otherwise; the
            // received bytes stay as they were until the next Progress event.
            file->connections = 1;
          }
        } else if constexpr (std::is_same_v<E, tt::TransferEvent::Progress>) {
          if (auto* file = listed(e.id)) {
            file->received = e.received;
            file->total = e.total;
          }
        } else if constexpr (std::is_same_v<E, tt::TransferEvent::Connections>) {
          if (auto* file = listed(e.id)) file->connections = e.count;
        } else if constexpr (std::is_same_v<E, tt::TransferEvent::Retrying>) {
          ++retries;
        } else if constexpr (std::is_same_v<E, tt::TransferEvent::SourceSwitched>) {
          const FileDownload* file = listed(e.id);
          switches.push_back(SourceSwitch{file ? file->name : e.id, e.from, e.reason, e.to});
          // With nine switches and a limit of eight, the range from begin to end - 8 is just the
          // oldest one.
          if (switches.size() > kept_switches) {
            switches.erase(switches.begin(), switches.end() - static_cast<std::ptrdiff_t>(kept_switches));
          }
        } else {
          // A new kind of event fails to compile here instead of silently removing the file's row.
          static_assert(std::is_same_v<E, tt::TransferEvent::Finished> || std::is_same_v<E, tt::TransferEvent::Failed>);
          std::erase_if(files, [&](const FileDownload& f) { return f.id == e.id; });
        }
      },
      event.value);
}

ActiveTask* TaskBoard::find(std::uint64_t id) {
  auto it = std::find_if(active.begin(), active.end(), [&](const ActiveTask& t) { return t.id == id; });
  return it == active.end() ? nullptr : &*it;
}

void TaskBoard::progress(std::uint64_t id, std::uint64_t done, std::uint64_t total) {
  if (auto* task = find(id)) apply_progress_rule(*task, done, total);
}

void TaskBoard::progress_bytes(std::uint64_t id, std::uint64_t done, std::uint64_t total) {
  if (auto* task = find(id)) {
    // The unit stays Bytes even if counted progress is reported later.
    task->unit = ProgressUnit::Bytes;
    apply_progress_rule(*task, done, total);
  }
}

void TaskBoard::record_transfer(std::uint64_t id, const tt::TransferEvent& event) {
  if (auto* task = find(id)) {
    if (!task->downloads) task->downloads.emplace();
    task->downloads->apply(event);
  }
}

std::optional<Result<FinishedTask>> TaskBoard::finish(std::uint64_t id, TaskOutcome outcome, std::uint64_t now,
                                                      const ActivityLog& log) {
  auto it = std::find_if(active.begin(), active.end(), [&](const ActiveTask& t) { return t.id == id; });
  if (it == active.end()) return std::nullopt;
  // The task leaves the active list before the log is tried, so it stops showing as running
  // whatever the log answers.
  ActiveTask task = std::move(*it);
  active.erase(it);

  // Live progress and download details are not carried over. If the clock moved back, say a start
  // at 100 and now at 90, the task finishes at 100.
  FinishedTask record{
      .category = task.category,
      .label = std::move(task.label),
      .instance_id = std::move(task.instance_id),
      .started = task.started,
      .finished = std::max(now, task.started),
      .outcome = std::move(outcome),
      .retry = std::move(task.retry),
  };
  if (auto appended = log.append(record); !appended) {
    // The page still shows it until the user clears finished tasks or the launcher restarts.
    finished.push_back(std::move(record));
    return Result<FinishedTask>(std::unexpected(std::move(appended.error())));
  }
  return Result<FinishedTask>(std::move(record));
}

}  // namespace tervane_core::activity
