#include "tervane_core/worlds/schematic_ops/operations.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <functional>
#include <set>

#include <sys/file.h>
#include <sys/stat.h>

#include "tervane_core/plugins/write.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_io/leftovers.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::schematic_ops::operations {

namespace fs = std::filesystem;
using plugins::write::io_error;
using plugins::write::unavailable;

namespace {

constexpr std::string_view kLog = "log.jsonl";
constexpr std::string_view kBackups = "backups";
// The change under way: its log line without the backup, written before the file is touched, so
// that a change a kill cut off before its line still gets one (`settle`).
constexpr std::string_view kPending = "pending-change";

std::error_code errno_code() { return {errno ? errno : EIO, std::generic_category()}; }

// The whole log; a missing log is empty. A line torn inside a character is not UTF-8: it is
// one damaged line, skipped by the history, not a reason to refuse the log.
PluginResult<std::string> read_log(const fs::path& log) {
  auto text = tervane_io::read_whole_file(log);
  if (!text) return std::unexpected(io_error("read", log, text.error()));
  if (!*text) return std::string();
  return std::move(**text);
}

// A missing file or a folder is an error here: a backup is put back only from a file.
PluginResult<Bytes> read_whole(const fs::path& path) {
  auto text = tervane_io::read_whole_file(path);
  if (!text) return std::unexpected(io_error("read", path, text.error()));
  if (!*text)
    return std::unexpected(io_error("read", path, std::make_error_code(std::errc::no_such_file_or_directory)));
  return Bytes((*text)->begin(), (*text)->end());
}

// Lines split at line feeds, a carriage return before one dropped; a last piece counts when not
// empty.
std::vector<std::string_view> log_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool plain_key(std::string_view key) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto slash = key.find('/');
    parts.push_back(key.substr(0, slash));
    if (slash == std::string_view::npos) break;
    key.remove_prefix(slash + 1);
  }
  if (parts.size() < 2 || parts.front() != kBackups) return false;
  return std::none_of(parts.begin(), parts.end(), [](std::string_view part) {
    return part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos;
  });
}

// Whether a step of the key below `ops` is a link.
bool behind_link(const fs::path& ops, std::string_view key) {
  fs::path at = ops;
  for (const auto& part : fs::path(std::string(key))) {
    at /= part;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(at, error))) return true;
  }
  return false;
}

PluginResult<std::optional<std::string>> key_of(const fs::path& ops, const std::optional<fs::path>& backup) {
  if (!backup) return std::optional<std::string>();
  auto key = operations::relative(ops, *backup);
  if (!key) return std::unexpected(key.error());
  return std::optional<std::string>(std::move(*key));
}

std::optional<std::uint64_t> stamp_of(std::string_view name) {
  if (name.starts_with('+')) name.remove_prefix(1);
  if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return value;
}

// The backup folder's name read back as the file's path: every "__" becomes '/'.
std::string file_of_folder(std::string_view name) {
  std::string out;
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (name.substr(at, 2) == "__") {
      out += '/';
      ++at;
    } else {
      out += name[at];
    }
  }
  return out;
}

// The greatest stamp among the backups of `file`; none when it has none.
std::optional<std::uint64_t> greatest_stamp(const fs::path& ops, std::string_view file) {
  std::optional<std::uint64_t> greatest;
  std::error_code error;
  fs::directory_iterator it(plugins::write::backup_folder(ops / kBackups, file), error);
  if (error) return greatest;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    const auto stamp = stamp_of(it->path().filename().string());
    if (stamp && (!greatest || *stamp > *greatest)) greatest = stamp;
  }
  return greatest;
}

bool exists_unfollowed(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// What the pending file holds: the entry's line, whether the file was there, the greatest backup
// stamp of the file before the change ("-" for none), then the file's real path to the end.
struct Pending {
  SchematicLogEntry entry;
  bool existed = false;
  std::optional<std::uint64_t> stamp_before;
  fs::path real;
};

std::optional<Pending> parse_pending(std::string_view text) {
  std::string_view lines[3];
  for (auto& line : lines) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
  }
  auto entry = tervane_json::read<SchematicLogEntry>(lines[0]);
  if (!entry || (lines[1] != "1" && lines[1] != "0") || text.empty()) return std::nullopt;
  Pending pending{std::move(*entry), lines[1] == "1", std::nullopt, fs::path(std::string(text))};
  if (lines[2] != "-") {
    pending.stamp_before = stamp_of(lines[2]);
    if (!pending.stamp_before) return std::nullopt;
  }
  return pending;
}

// A held pending file: removed once the change is logged, left for `settle` otherwise.
class Intent {
 public:
  Intent(tervane_io::Descriptor held, fs::path path) : held_(std::move(held)), path_(std::move(path)) {}
  void logged() {
    ::unlink(path_.c_str());
    (void)held_.close();
  }

 private:
  tervane_io::Descriptor held_;
  fs::path path_;
};

PluginResult<Intent> intend(const fs::path& ops, const fs::path& real, const SchematicLogEntry& entry) {
  std::error_code error;
  fs::create_directories(ops, error);
  if (error) return std::unexpected(io_error("create folder", ops, error));
  auto line = tervane_json::write_line(entry);
  if (!line) return std::unexpected(unavailable(line.error().message()));
  const auto before = greatest_stamp(ops, entry.file);
  std::string text = *line;
  if (!text.ends_with('\n')) text += '\n';
  text += exists_unfollowed(real) ? "1\n" : "0\n";
  text += before ? std::to_string(*before) + "\n" : std::string("-\n");
  text += real.native();

  // Written and held under a name of its own, then put in place whole: a settle never meets a
  // pending file half written or not yet held.
  static std::atomic<std::uint64_t> sequence{0};
  const fs::path path = ops / std::string(kPending);
  // Named as a temporary sibling, so that one a kill left before it was put in place is swept.
  tervane_io::sweep_leftovers(ops, tervane_io::is_abandoned_temporary_sibling);
  const fs::path temporary = ops / ("." + std::string(kPending) + ".tervane." + std::to_string(::getpid()) + "." +
                                    std::to_string(sequence++) + ".part");
  auto file = tervane_io::Descriptor::open(temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  if (!file) return std::unexpected(io_error("write", temporary, file.error()));
  const auto failed = [&](std::error_code cause) -> PluginResult<Intent> {
    ::unlink(temporary.c_str());
    return std::unexpected(io_error("write", path, cause));
  };
  // A file system without locks holds nothing, and a settle there sweeps nothing either.
  (void)tervane_io::hold(file->get());
  std::size_t done = 0;
  while (done < text.size()) {
    const auto n = ::write(file->get(), text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return failed(errno_code());
    done += static_cast<std::size_t>(n);
  }
  if (::fdatasync(file->get()) != 0) return failed(errno_code());
  if (::rename(temporary.c_str(), path.c_str()) != 0) return failed(errno_code());
  return Intent(std::move(*file), path);
}

// The change of a pending file left by a change that no longer runs gets its log line when it
// was made: when a backup of the file newer than the change's start that no line names holds
// other bytes than the file now, or when the change created the file. Best effort.
void settle(const fs::path& ops) {
  const fs::path path = ops / std::string(kPending);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  tervane_io::Descriptor file(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return;  // its change still runs
  // The name may lead to the pending file of a change begun since.
  const auto still_named = [&] {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
  };
  if (!still_named()) return;
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  auto pending = parse_pending(text);
  if (!pending) {
    if (still_named()) ::unlink(path.c_str());
    return;
  }
  auto log_text = read_log(ops / kLog);
  if (!log_text) return;
  std::set<std::string> named_backups;
  for (std::string_view line : log_lines(*log_text)) {
    if (!tervane_text::is_valid_utf8(line)) continue;
    if (auto parsed = tervane_json::read<SchematicLogEntry>(line); parsed && parsed->backup)
      named_backups.insert(*parsed->backup);
  }
  std::optional<std::uint64_t> taken;
  std::error_code error;
  const fs::path folder = plugins::write::backup_folder(ops / kBackups, pending->entry.file);
  fs::directory_iterator it(folder, error);
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    const auto stamp = stamp_of(it->path().filename().string());
    if (!stamp || (pending->stamp_before && *stamp <= *pending->stamp_before)) continue;
    auto key = operations::relative(ops, it->path());
    if (!key || named_backups.contains(*key)) continue;
    if (!taken || *stamp < *taken) taken = stamp;
  }
  bool made = false;
  if (taken) {
    const fs::path backup = folder / std::to_string(*taken);
    auto kept = tervane_io::read_whole_file(backup);
    auto now = tervane_io::read_whole_file(pending->real);
    // A kill after the backup and before the file was replaced or removed changed nothing.
    const bool unchanged = kept && *kept && now && *now && **kept == **now;
    if (!unchanged) {
      auto key = operations::relative(ops, backup);
      if (key) {
        pending->entry.backup = std::move(*key);
        made = true;
      }
    }
  } else if (!pending->existed && exists_unfollowed(pending->real)) {
    pending->entry.backup.reset();
    made = true;
  }
  if (made && !append(ops, pending->entry)) return;  // kept for the next settle
  if (still_named()) ::unlink(path.c_str());
}

// Makes a change with its log line: the intent first, then the change (which gives the path of
// the backup it kept, none for a new file), then the line.
PluginResult<SchematicLogEntry> logged_change(const fs::path& ops, const fs::path& real, SchematicLogEntry entry,
                                              const std::function<PluginResult<std::optional<fs::path>>()>& change) {
  settle(ops);
  auto intent = intend(ops, real, entry);
  if (!intent) return std::unexpected(intent.error());
  auto backup = change();
  if (!backup) {
    intent->logged();  // nothing was changed
    return std::unexpected(backup.error());
  }
  auto key = key_of(ops, *backup);
  if (!key) return std::unexpected(key.error());
  entry.backup = std::move(*key);
  auto appended = append(ops, std::move(entry));
  if (appended) intent->logged();
  return appended;
}

}  // namespace

tervane_json::Record<SchematicLogEntry> json_record(tervane_json::Tag<SchematicLogEntry>) {
  using namespace tervane_json;
  return Record<SchematicLogEntry>("struct SchematicLogEntry", ObjectOnly)
      .field("time", &SchematicLogEntry::time)
      .field("operation", &SchematicLogEntry::operation)
      .field("file", &SchematicLogEntry::file)
      .field("backup", &SchematicLogEntry::backup, WriteNull)
      .field("summary", &SchematicLogEntry::summary)
      .field("restores", &SchematicLogEntry::restores);
}

PluginResult<SchematicLogEntry> append(const fs::path& ops, SchematicLogEntry entry) {
  std::error_code error;
  fs::create_directories(ops, error);
  if (error) return std::unexpected(io_error("create folder", ops, error));
  auto line = tervane_json::write_line(entry);
  if (!line) return std::unexpected(unavailable(line.error().message()));
  const fs::path log = ops / kLog;
  auto text = read_log(log);
  if (!text) return std::unexpected(text.error());
  // A torn last line stays a line of its own.
  if (!text->empty() && !text->ends_with('\n')) line->insert(line->begin(), '\n');
  const std::uint64_t lines = log_lines(*text).size();

  auto file = tervane_io::Descriptor::open(log, O_WRONLY | O_APPEND | O_CREAT, 0666);
  if (!file) return std::unexpected(io_error("open", log, file.error()));
  ssize_t written = 0;
  do written = ::write(file->get(), line->data(), line->size());
  while (written < 0 && errno == EINTR);
  if (written < 0) return std::unexpected(io_error("append to", log, errno_code()));
  if (static_cast<std::size_t>(written) != line->size())
    return std::unexpected(io_error("append to", log, std::make_error_code(std::errc::no_space_on_device)));
  if (::fdatasync(file->get()) != 0) return std::unexpected(io_error("append to", log, errno_code()));
  entry.line = lines + 1;
  return entry;
}

PluginResult<std::vector<SchematicLogEntry>> history(const fs::path& ops) {
  // A change a kill cut off before its line is listed too.
  settle(ops);
  auto text = read_log(ops / kLog);
  if (!text) return std::unexpected(text.error());
  std::vector<SchematicLogEntry> entries;
  std::uint64_t number = 0;
  for (std::string_view line : log_lines(*text)) {
    ++number;
    if (!tervane_text::is_valid_utf8(line)) continue;
    auto parsed = tervane_json::read<SchematicLogEntry>(line);
    if (!parsed) continue;
    parsed->line = number;
    entries.push_back(std::move(*parsed));
  }
  std::reverse(entries.begin(), entries.end());
  return entries;
}

PluginResult<SchematicLogEntry> entry(const fs::path& ops, std::uint64_t line) {
  auto all = history(ops);
  if (!all) return std::unexpected(all.error());
  for (auto& one : *all)
    if (one.line == line) return std::move(one);
  return std::unexpected(unavailable("no such operation"));
}

PluginResult<SchematicLogEntry> apply(const fs::path& ops, const fs::path& real, std::string_view relative_path,
                                      const Bytes& bytes, const std::optional<FileInfo>& expected,
                                      std::string_view operation, std::string_view summary, std::uint64_t time) {
  return logged_change(
      ops, real, {time, std::string(operation), std::string(relative_path), {}, std::string(summary), {}, 0}, [&] {
        return plugins::write::write_checked_keeping(real, relative_path, bytes, expected, ops / kBackups,
                                                     std::nullopt);
      });
}

PluginResult<SchematicLogEntry> remove(const fs::path& ops, const fs::path& real, std::string_view relative_path,
                                       const FileInfo& expected, std::string_view operation, std::string_view summary,
                                       std::uint64_t time) {
  return logged_change(
      ops, real, {time, std::string(operation), std::string(relative_path), {}, std::string(summary), {}, 0},
      [&]() -> PluginResult<std::optional<fs::path>> {
        auto backup = plugins::write::remove_checked_keeping(real, relative_path, expected, ops / kBackups);
        if (!backup) return std::unexpected(backup.error());
        return std::optional<fs::path>(std::move(*backup));
      });
}

PluginResult<SchematicLogEntry> restore(const fs::path& ops, const fs::path& real, const SchematicLogEntry& logged,
                                        std::uint64_t time) {
  if (logged.backup) return put_back(ops, real, logged.file, *logged.backup, logged.line, time);
  // The change created the file: undoing it removes the file, keeping what it holds now.
  auto current = plugins::write::describe(real);
  if (!current) return std::unexpected(current.error());
  return logged_change(ops, real, {time, "restore", logged.file, {}, "", logged.line, 0},
                       [&]() -> PluginResult<std::optional<fs::path>> {
                         auto backup =
                             plugins::write::remove_checked_keeping(real, logged.file, current->info, ops / kBackups);
                         if (!backup) return std::unexpected(backup.error());
                         return std::optional<fs::path>(std::move(*backup));
                       });
}

PluginResult<SchematicLogEntry> restore_backup(const fs::path& ops, const fs::path& real,
                                               std::string_view relative_path, std::string_view backup_key,
                                               std::uint64_t time) {
  return put_back(ops, real, relative_path, backup_key, std::nullopt, time);
}

PluginResult<SchematicLogEntry> put_back(const fs::path& ops, const fs::path& real, std::string_view relative_path,
                                         std::string_view backup_key, std::optional<std::uint64_t> restored_line,
                                         std::uint64_t time) {
  if (!plain_key(backup_key) || behind_link(ops, backup_key)) return std::unexpected(unavailable("bad backup path"));
  auto content = read_whole(ops / fs::path(std::string(backup_key)));
  if (!content) return std::unexpected(content.error());

  std::optional<FileInfo> expected;
  std::error_code error;
  const auto status = fs::symlink_status(real, error);
  if (error && status.type() != fs::file_type::not_found) return std::unexpected(io_error("inspect", real, error));
  if (status.type() != fs::file_type::not_found) {
    auto current = plugins::write::describe(real);
    if (!current) return std::unexpected(current.error());
    expected = current->info;
  }
  return logged_change(ops, real,
                       {time,
                        "restore",
                        std::string(relative_path),
                        {},
                        restored_line ? std::string() : std::string(backup_key),
                        restored_line,
                        0},
                       [&] {
                         return plugins::write::write_checked_keeping(real, relative_path, *content, expected,
                                                                      ops / kBackups, std::nullopt);
                       });
}

PluginResult<std::string> relative(const fs::path& ops, const fs::path& backup) {
  const fs::path inside = backup.lexically_normal().lexically_relative(ops.lexically_normal());
  if (inside.empty() || inside == "." || *inside.begin() == "..")
    return std::unexpected(unavailable("backup outside its folder"));
  std::string key;
  for (const auto& part : inside) {
    if (!key.empty()) key += '/';
    key += part.string();
  }
  return key;
}

PluginResult<std::vector<KeptBackup>> backups(const fs::path& ops) {
  const fs::path folder = ops / kBackups;
  std::vector<KeptBackup> out;
  std::error_code error;
  fs::directory_iterator files(folder, error);
  if (error) {
    if (error == std::errc::no_such_file_or_directory) return out;
    return std::unexpected(io_error("read", folder, error));
  }
  for (const auto& one : files) {
    const std::string folder_name = one.path().filename().string();
    if (!tervane_text::is_valid_utf8(folder_name)) continue;
    std::error_code inner_error;
    // Backups are written as plain folders and files; a link would lead out of the folder.
    if (one.is_symlink(inner_error) || inner_error) continue;
    fs::directory_iterator inner(one.path(), inner_error);
    if (inner_error) continue;
    const std::string backed_up = plugins::write::kept_name(one.path()).value_or(file_of_folder(folder_name));
    for (const auto& file : inner) {
      const std::string name = file.path().filename().string();
      if (!tervane_text::is_valid_utf8(name)) continue;
      const auto stamp = stamp_of(name);
      std::error_code status_error;
      if (!stamp || !fs::is_regular_file(file.symlink_status(status_error)) || status_error) continue;
      const auto size = file.file_size(status_error);
      if (status_error) continue;
      out.push_back({std::string(kBackups) + "/" + folder_name + "/" + name, backed_up, size, *stamp / 1000});
    }
  }
  std::sort(out.begin(), out.end(), [](const KeptBackup& a, const KeptBackup& b) {
    if (a.time != b.time) return a.time > b.time;
    return a.backup > b.backup;
  });
  return out;
}

}  // namespace tervane_core::worlds::schematic_ops::operations
