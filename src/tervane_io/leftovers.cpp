/*
 * Finds and removes what ended writers left in a folder. Two signs protect a living writer: the
 * lock it takes with hold, which the sweep tries to take before unlinking a regular file, and the
 * process id in a temporary's name, which is_abandoned_temporary_sibling looks up. The sweep asks
 * its caller's predicate about each name first. Doubtful cases are kept.
 */
#include "tervane_io/leftovers.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include <sys/file.h>
#include <sys/stat.h>

#include "tervane_io/descriptor.hpp"

namespace tervane_io {
namespace fs = std::filesystem;
namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool alphanumeric(std::string_view text) {
  for (const char c : text) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!ok) return false;
  }
  return true;
}

// Removes the regular file at `path` unless a writer holds it: the lock is taken first, so a
// writer cannot take the file up between the look and the removal.
void remove_unheld_file(const fs::path& path) {
  // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps the open from waiting if a FIFO has taken the
  // file's place.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  Descriptor file(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return;
  struct stat held {};
  struct stat named {};
  if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0) return;
  // The name may have passed to another file between the open and the lock. Device and inode must
  // match, or the unlink would remove a file whose lock was never taken.
  if (held.st_dev != named.st_dev || held.st_ino != named.st_ino) return;
  ::unlink(path.c_str());
}

}  // namespace

std::error_code hold(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return {errno, std::generic_category()};
  }
  return {};
}

bool process_alive(long pid) {
  // kill treats 0 and negative ids as process groups, so these never reach it and count as alive.
  if (pid <= 0) return true;
  if (pid == static_cast<long>(::getpid())) return true;
  // An id that changes when narrowed to pid_t cannot belong to a process.
  if (static_cast<long>(static_cast<pid_t>(pid)) != pid) return false;
  // Signal 0 sends nothing and only checks the target. A failure such as EPERM still means that
  // the process exists.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// Parses from the right, as the leading name may hold dots itself: ".W.zip.tervane.123.12.part"
// loses ".part", then the sequence 12, then the id 123, and must leave ".W.zip.tervane".
bool is_abandoned_temporary_sibling(std::string_view name) {
  if (!name.starts_with('.')) return false;
  const auto part = name.rfind(".part");
  if (part == std::string_view::npos) return false;
  const std::string_view after = name.substr(part + 5);
  // Nothing after ".part", or a zip writer's ".part.XXXXXX".
  if (!after.empty() && (after.size() < 7 || after.front() != '.' || !alphanumeric(after.substr(1)))) return false;
  const std::string_view numbers = name.substr(0, part);
  const auto sequence_dot = numbers.rfind('.');
  if (sequence_dot == std::string_view::npos || !all_digits(numbers.substr(sequence_dot + 1))) return false;
  const std::string_view with_pid = numbers.substr(0, sequence_dot);
  const auto pid_dot = with_pid.rfind('.');
  if (pid_dot == std::string_view::npos) return false;
  const std::string_view pid_text = with_pid.substr(pid_dot + 1);
  // ".tervane" is 8 characters long, so a dot at index 8 means that no name stands before it, as
  // in ".tervane.123.0.part".
  if (!all_digits(pid_text) || !with_pid.substr(0, pid_dot).ends_with(".tervane") || pid_dot <= 8) return false;
  long pid = 0;
  const auto [end, error] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
  if (error != std::errc() || end != pid_text.data() + pid_text.size()) return false;
  return !process_alive(pid);
}

std::size_t sweep_leftovers(const fs::path& folder, bool (*left_over)(std::string_view name)) {
  std::error_code code;
  fs::directory_iterator it(folder, code);
  if (code) return 0;
  std::size_t removed = 0;
  // A failed increment turns the iterator into the end, so the loop stops and the count so far is
  // returned.
  for (const fs::directory_iterator end; it != end; it.increment(code)) {
    const std::string name = it->path().filename().string();
    if (!left_over(name)) continue;
    std::error_code failed;
    const auto status = it->symlink_status(failed);
    if (failed) continue;
    if (fs::is_regular_file(status)) {
      remove_unheld_file(it->path());
    } else {
      fs::remove_all(it->path(), failed);
    }
    // Counts by looking again, because remove_unheld_file does not report whether it removed the
    // file. The status is the link's own, not its target's.
    if (!fs::exists(fs::symlink_status(it->path(), failed))) ++removed;
  }
  return removed;
}

}  // namespace tervane_io
