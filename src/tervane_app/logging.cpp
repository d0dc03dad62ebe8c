/*
 * Turns log records into single stamped lines and writes each accepted one to an error descriptor
 * and then to a log file that is rotated by size. install makes one FileLog the sink of spdlog's
 * default logger, and logger hands out named loggers on that same sink. The installed sink is
 * shared under install_mutex, while each FileLog guards its file and byte count with its own
 * mutex. install should run before the first logger call, because a logger made earlier keeps the
 * sinks it was cloned with.
 */
#include "tervane_app/logging.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include "tervane_core/storage/layout.hpp"

namespace tervane_app::logging {
namespace {

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    case Level::Info: return "INFO";
    case Level::Warn: return "WARN";
    case Level::Error: return "ERROR";
  }
  return "ERROR";
}

Level level_of(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace: return Level::Trace;
    case spdlog::level::debug: return Level::Debug;
    case spdlog::level::info: return Level::Info;
    case spdlog::level::warn: return Level::Warn;
    // Critical has no level of its own here and is written as an error.
    default: return Level::Error;
  }
}

// Writes all of it unless the descriptor fails; a pipe takes a short line in one piece.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: if 40 of 100 bytes went out, the loop goes on with the other 60.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Callers hold install_mutex while they read or set the pointer.
std::shared_ptr<FileLog>& installed_sink() {
  static std::shared_ptr<FileLog> sink;
  return sink;
}

std::mutex& install_mutex() {
  static std::mutex mutex;
  return mutex;
}

// A record's own line breaks would start lines that read as records of their own; outside texts
// (file names, a server's words) reach messages, so they are written as escapes.
std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool accepted(Level level, std::string_view target) {
  // A prefix test, so "tervanex::live::update" also passes from Info upwards, while other targets
  // need at least Warn. Both comparisons rely on Level's values rising with severity.
  if (target.starts_with("tervane")) return level >= Level::Info;
  return level >= Level::Warn;
}

std::string format_line(std::chrono::system_clock::time_point when, Level level, std::string_view target,
                        std::string_view message) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const long offset = local.tm_gmtoff;
  // Split without its sign so that hours and minutes both come out positive: an offset of -12600
  // seconds gives 12600 / 3600 = 3 and 1800 / 60 = 30, written as -03:30.
  const long magnitude = offset < 0 ? -offset : offset;
  return fmt::format("{}.{:03} {}{:02}:{:02} {:<5} {}: {}\n", stamp, millis < 0 ? millis + 1000 : millis,
                     offset < 0 ? '-' : '+', magnitude / 3600, (magnitude % 3600) / 60, level_name(level),
                     one_line(target), one_line(message));
}

FileLog::FileLog(std::filesystem::path path, std::filesystem::path previous, int error_output)
    : path_(std::move(path)), previous_(std::move(previous)), error_output_(error_output) {}

FileLog::~FileLog() {
  // Only the log file is closed; the error descriptor was passed in and stays open.
  if (file_ >= 0) ::close(file_);
}

void FileLog::log(const spdlog::details::log_msg& message) {
  write(level_of(message.level), std::string_view(message.logger_name.data(), message.logger_name.size()),
        std::string_view(message.payload.data(), message.payload.size()));
}

void FileLog::write(Level level, std::string_view target, std::string_view message) {
  if (!accepted(level, target)) return;
  // Built once so both outputs get the same text and time. The error output comes first and does
  // not depend on the file being writable.
  std::string line = format_line(std::chrono::system_clock::now(), level, target, message);
  (void)write_all(error_output_, line);
  append(line);
}

void FileLog::append(const std::string& line) {
  std::lock_guard lock(mutex_);
  // Checked before writing, so a line begun below the limit stays whole in the current file and
  // may carry it past the limit.
  if (file_ >= 0 && written_ >= rotation_limit) {
    // Another process on the folder (a refused second start) may have rotated the file already:
    // renaming its fresh file then would delete this one's whole generation.
    struct stat open_file {};
    struct stat named {};
    // The same device and inode mean the path still names the file held open here. If either
    // lookup fails, the rename is skipped and the path is just opened again.
    const bool still_ours = ::fstat(file_, &open_file) == 0 && ::stat(path_.c_str(), &named) == 0 &&
                            open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
    ::close(file_);
    file_ = -1;
    written_ = 0;
    std::error_code ignored;
    // Replaces the earlier generation. If the rename fails, the open below gets the full file
    // again and its size brings the next record back to this step.
    if (still_ours) std::filesystem::rename(path_, previous_, ignored);
  }
  if (file_ < 0) {
    std::error_code ignored;
    std::filesystem::create_directories(path_.parent_path(), ignored);
    file_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (file_ < 0) return;  // standard error has the line; the next record tries again
    struct stat status {};
    // The file is opened for appending, so what earlier runs left in it counts towards the limit.
    written_ = ::fstat(file_, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  }
  if (write_all(file_, line)) written_ += line.size();
}

void install(const std::filesystem::path& data_root) {
  std::lock_guard lock(install_mutex());
  // The first call wins; a later one changes nothing, even with another data root.
  if (installed_sink()) return;
  tervane_core::storage::Layout layout(data_root);
  auto sink = std::make_shared<FileLog>(layout.launcher_log(), layout.earlier_launcher_log());
  installed_sink() = sink;
  // Only the program's own libraries log through spdlog; their records without a logger of
  // their own are the program's.
  auto fallback = std::make_shared<spdlog::logger>("tervane", sink);
  spdlog::set_default_logger(fallback);
  spdlog::set_level(spdlog::level::info);
}

std::shared_ptr<spdlog::logger> logger(std::string_view target) {
  // Held from the lookup to the registration, so two threads asking for the same new name cannot
  // both register it, which spdlog answers with an exception.
  std::lock_guard lock(install_mutex());
  std::string name(target);
  if (auto existing = spdlog::get(name)) return existing;
  std::shared_ptr<spdlog::logger> made;
  if (installed_sink()) {
    made = std::make_shared<spdlog::logger>(name, installed_sink());
  } else {
    made = spdlog::default_logger()->clone(name);
  }
  made->set_level(spdlog::level::info);
  spdlog::register_logger(made);
  return made;
}

}  // namespace tervane_app::logging
