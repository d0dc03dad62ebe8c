#include "tervane_core/activity/activity_log.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "tervane_core/storage/layout.hpp"
#include "tervane_core/storage/persist.hpp"
#include "tervane_io/output_file.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::activity {
namespace {

ServiceError io_error(std::error_code code) { return ServiceError::io(code.message(), code); }

ServiceError from_persist(const storage::persist::PersistError& error) {
  // The persistence layer words its errors for documents; the log reports the system's own text.
  if (error.code()) return io_error(error.code());
  return ServiceError::io(error.message(), error.code());
}

}  // namespace

Result<LogContents> ActivityLog::read() const {
  auto text = tervane_io::read_whole_file(path_);
  if (!text) return std::unexpected(io_error(text.error()));
  if (!*text) return LogContents{};
  // A line that is not UTF-8 (a torn write, a stray editor) is one unreadable line like any
  // other; refusing the whole file for it would hide every task and stop the clearing too.
  std::string readable;
  readable.reserve((*text)->size());
  std::size_t not_utf8 = 0;
  std::string_view rest = **text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!tervane_text::is_valid_utf8(line)) {
      ++not_utf8;
      continue;
    }
    readable += line;
    readable += '\n';
  }
  auto lines = tervane_json::read_lines<FinishedTask>(readable);
  return LogContents{std::move(lines.records), lines.unreadable + not_utf8};
}

Result<void> ActivityLog::append(const FinishedTask& task) const {
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  if (ec) return std::unexpected(io_error(ec));

  auto line = tervane_json::write_line(task);
  if (!line) return std::unexpected(ServiceError::io(line.error().message()));

  // A line cut short by an earlier failed write does not swallow this record.
  if (auto ec = tervane_io::append_line(path_, *line)) return std::unexpected(io_error(ec));
  return {};
}

Result<std::vector<FinishedTask>> ActivityLog::recent(std::optional<TaskCategory> category, std::size_t limit) const {
  auto contents = read();
  if (!contents) return std::unexpected(std::move(contents.error()));
  std::vector<FinishedTask> newest;
  for (auto it = contents->tasks.rbegin(); it != contents->tasks.rend() && newest.size() < limit; ++it) {
    if (category && it->category != *category) continue;
    newest.push_back(std::move(*it));
  }
  return newest;
}

Result<void> ActivityLog::compact(std::size_t keep) const {
  // Clearing needs nothing of the old file, so a file that cannot be read can still be cleared.
  if (keep == 0) {
    if (auto written = storage::persist::write_text(path_, ""); !written) {
      return std::unexpected(from_persist(written.error()));
    }
    return {};
  }
  auto contents = read();
  if (!contents) return std::unexpected(std::move(contents.error()));
  const auto& tasks = contents->tasks;
  const std::size_t first = tasks.size() - std::min(keep, tasks.size());
  std::string buffer;
  for (std::size_t i = first; i < tasks.size(); ++i) {
    auto line = tervane_json::write_line(tasks[i]);
    if (!line) return std::unexpected(ServiceError::io(line.error().message()));
    buffer += *line;
  }
  // Written beside the log as "activity.jsonl.tmp", then renamed over it.
  if (auto written = storage::persist::write_text(path_, buffer); !written) {
    return std::unexpected(from_persist(written.error()));
  }
  return {};
}

}  // namespace tervane_core::activity
