#include "tervane_core/worlds/schematic_ops/operations.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "tervane_core/plugins/write.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_json/json.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::worlds::schematic_ops::operations {

namespace fs = std::filesystem;
using plugins::write::io_error;
using plugins::write::unavailable;

namespace {

constexpr std::string_view kLog = "log.jsonl";
constexpr std::string_view kBackups = "backups";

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
  auto backup =
      plugins::write::write_checked_keeping(real, relative_path, bytes, expected, ops / kBackups, std::nullopt);
  if (!backup) return std::unexpected(backup.error());
  auto key = key_of(ops, *backup);
  if (!key) return std::unexpected(key.error());
  return append(ops, {time, std::string(operation), std::string(relative_path), *key, std::string(summary), {}, 0});
}

PluginResult<SchematicLogEntry> remove(const fs::path& ops, const fs::path& real, std::string_view relative_path,
                                       const FileInfo& expected, std::string_view operation, std::string_view summary,
                                       std::uint64_t time) {
  auto backup = plugins::write::remove_checked_keeping(real, relative_path, expected, ops / kBackups);
  if (!backup) return std::unexpected(backup.error());
  auto key = operations::relative(ops, *backup);
  if (!key) return std::unexpected(key.error());
  return append(ops, {time, std::string(operation), std::string(relative_path), *key, std::string(summary), {}, 0});
}

PluginResult<SchematicLogEntry> restore(const fs::path& ops, const fs::path& real, const SchematicLogEntry& logged,
                                        std::uint64_t time) {
  if (logged.backup) return put_back(ops, real, logged.file, *logged.backup, logged.line, time);
  // The change created the file: undoing it removes the file, keeping what it holds now.
  auto current = plugins::write::describe(real);
  if (!current) return std::unexpected(current.error());
  auto backup = plugins::write::remove_checked_keeping(real, logged.file, current->info, ops / kBackups);
  if (!backup) return std::unexpected(backup.error());
  auto key = operations::relative(ops, *backup);
  if (!key) return std::unexpected(key.error());
  return append(ops, {time, "restore", logged.file, *key, "", logged.line, 0});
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
  auto backup =
      plugins::write::write_checked_keeping(real, relative_path, *content, expected, ops / kBackups, std::nullopt);
  if (!backup) return std::unexpected(backup.error());
  auto key = key_of(ops, *backup);
  if (!key) return std::unexpected(key.error());
  return append(ops, {time, "restore", std::string(relative_path), *key,
                      restored_line ? std::string() : std::string(backup_key), restored_line, 0});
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
